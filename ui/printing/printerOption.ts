import type { PrinterConnection } from './printerSettings'

/**
 * The run's `--printer` choice (or `TILLORA_PRINTER`), which stands over the stored connection
 * for the run: `tcp://HOST[:PORT]`, `device:/dev/usb/lp0`, `dialog` or `none` (both the print
 * dialog). Throws for anything else, naming the option.
 */
export function connectionFromOption(uri: string): PrinterConnection {
  const value = uri.trim()
  if (value === 'dialog' || value === 'none') return { kind: 'none' }
  const tcp = /^tcp:\/\/([^/:\s]+|\[[0-9a-fA-F:]+\])(?::(\d{1,5}))?\/?$/.exec(value)
  if (tcp) {
    const port = tcp[2] === undefined ? 9100 : Number(tcp[2])
    if (port >= 1 && port <= 65535) return { kind: 'tcp', host: tcp[1] ?? '', port }
  }
  const device = /^device:(\/dev\/\S+)$/.exec(value)
  if (device?.[1]) return { kind: 'device', path: device[1] }
  throw new Error(`--printer ${uri}: expected tcp://HOST[:PORT], device:/dev/…, dialog or none`)
}
