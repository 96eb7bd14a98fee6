import type { Transport } from './transport'

interface ServeSession {
  endpoint: string
  secret: string
}

interface ServeAnswer {
  ok: boolean
  value?: unknown
  error?: string
}

/** What a program holds once it has opened the address the till printed. */
export interface ServeAccess extends ServeSession {
  /** The till's own origin, e.g. http://127.0.0.1:1420 */
  origin: string
  /** The session cookie opening the address set; a browser context can be handed it. */
  cookie: { name: string; value: string }
}

const sessionMarker = 'window.__TILLORA_SERVE__ = '
const sessionCookiePrefix = 'tillora_session_'

// The JSON object that starts at `start`, found by balancing braces outside of strings, so that
// whatever code follows it on the same line does not matter.
function objectTextAt(text: string, start: number): string {
  let depth = 0
  let inString = false
  for (let at = start; at < text.length; at++) {
    const char = text[at]
    if (inString) {
      if (char === '\\') at++
      else if (char === '"') inString = false
    } else if (char === '"') inString = true
    else if (char === '{') depth++
    else if (char === '}' && --depth === 0) return text.slice(start, at + 1)
  }
  throw new Error('serve mode: the bridge session object is cut short')
}

// The host hands its per-run secret only to pages it serves, so a program that is not a page
// reads it the same way: from the start page.
export function readServeSession(startPage: string): ServeSession {
  const marker = startPage.indexOf(sessionMarker)
  if (marker < 0) throw new Error('serve mode: the start page carries no bridge session')
  const text = objectTextAt(startPage, marker + sessionMarker.length)
  const session = JSON.parse(text) as Partial<ServeSession>
  if (typeof session.endpoint !== 'string' || typeof session.secret !== 'string') {
    throw new Error('serve mode: the bridge session lacks its endpoint or secret')
  }
  return { endpoint: session.endpoint, secret: session.secret }
}

/** The till's session cookie among the Set-Cookie headers of an answer. */
export function sessionCookieOf(setCookies: readonly string[]): ServeAccess['cookie'] {
  for (const header of setCookies) {
    const pair = header.split(';', 1)[0] ?? ''
    const equals = pair.indexOf('=')
    const name = pair.slice(0, equals).trim()
    if (equals > 0 && name.startsWith(sessionCookiePrefix)) {
      return { name, value: pair.slice(equals + 1).trim() }
    }
  }
  throw new Error('serve mode: opening the printed address set no session cookie')
}

/**
 * Opens the address the till printed (`Tillora POS serving at …?token=…`) as a browser does:
 * its token buys the session cookie, with which the start page hands over the command secret.
 */
export async function openServeAddress(printedAddress: string): Promise<ServeAccess> {
  const origin = new URL(printedAddress).origin
  const opened = await fetch(printedAddress, { redirect: 'manual' })
  if (opened.status !== 303) {
    throw new Error(
      `serve mode: opening ${origin} with its token answered HTTP ${opened.status}; ` +
        'use the whole address the till printed',
    )
  }
  const cookie = sessionCookieOf(opened.headers.getSetCookie())
  const start = await fetch(new URL('/', origin), {
    headers: { Cookie: `${cookie.name}=${cookie.value}` },
  })
  if (!start.ok) throw new Error(`serve mode: start page answered HTTP ${start.status}`)
  return { origin, cookie, ...readServeSession(await start.text()) }
}

// Commands over the host's loopback HTTP endpoint, for programs that run outside a page, given
// the address the till printed.
export function serveTransport(printedAddress: string): Transport {
  let access: Promise<ServeAccess> | undefined

  return {
    async invoke(command, args) {
      access ??= openServeAddress(printedAddress).catch((error: unknown) => {
        access = undefined
        throw error
      })
      const { origin, cookie, endpoint, secret } = await access
      const reply = await fetch(new URL(endpoint, origin), {
        method: 'POST',
        // Loopback gains nothing from compressed answers, and large ones cost time to pack.
        headers: {
          'Content-Type': 'application/json',
          Cookie: `${cookie.name}=${cookie.value}`,
          'X-Tillora-Secret': secret,
          'Accept-Encoding': 'identity',
        },
        body: JSON.stringify({ command, args }),
      })
      if (!reply.ok) throw new Error(`serve mode: ${command} answered HTTP ${reply.status}`)
      const answer = (await reply.json()) as ServeAnswer
      if (!answer.ok) throw new Error(answer.error ?? `${command} failed`)
      return answer.value
    },
  }
}
