import type { HostBridge, Transport } from './transport'

// Inside a page the host's own object already does the work, in window and serve mode alike.
export function pageTransport(host: HostBridge): Transport {
  return {
    invoke: (command, args) =>
      host.invoke(command, args).catch((error: unknown) => {
        throw error instanceof Error ? error : new Error(String(error))
      }),
  }
}
