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

const sessionMarker = 'window.__TILLORA_SERVE__ = '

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

// Commands over the host's loopback HTTP endpoint, for programs that run outside a page.
export function serveTransport(baseUrl: string): Transport {
  let session: Promise<ServeSession> | undefined

  const connect = async (): Promise<ServeSession> => {
    const reply = await fetch(new URL('/', baseUrl))
    if (!reply.ok) throw new Error(`serve mode: start page answered HTTP ${reply.status}`)
    return readServeSession(await reply.text())
  }

  return {
    async invoke(command, args) {
      session ??= connect().catch((error: unknown) => {
        session = undefined
        throw error
      })
      const { endpoint, secret } = await session
      const reply = await fetch(new URL(endpoint, baseUrl), {
        method: 'POST',
        // Loopback gains nothing from compressed answers, and large ones cost time to pack.
        headers: {
          'Content-Type': 'application/json',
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
