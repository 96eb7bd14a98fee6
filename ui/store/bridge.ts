import { pageTransport } from './pageTransport'
import { serveTransport } from './serveTransport'
import type { Transport } from './transport'

let chosen: Transport | undefined

// Chosen once: the host's object inside a page; outside one (tests, tools) the serve-mode
// endpoint named by TILLORA_SERVE_URL.
function chooseTransport(): Transport {
  const host = globalThis.window?.__TILLORA__
  if (host) return pageTransport(host)
  const serveUrl = globalThis.process?.env?.TILLORA_SERVE_URL
  if (serveUrl) return serveTransport(serveUrl)
  throw new Error('No command bridge: not inside a Tillora page and TILLORA_SERVE_URL is not set')
}

// Runs a host command; rejects with an Error whose message is the host's error text.
export async function invoke<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  chosen ??= chooseTransport()
  const answer = await chosen.invoke(command, args)
  return answer as T
}

// The back-office address the host gives this run, when there is a host page around us.
export function hostServerUrl(): string | undefined {
  return globalThis.window?.__TILLORA__?.serverUrl
}

// The offline reference number a test fixed for this run, when the host was started with one.
export function hostTestReferenceDraw(): number | undefined {
  return globalThis.window?.__TILLORA__?.testReferenceDraw
}
