import { describe, expect, it } from 'vitest'
import { readServeSession, sessionCookieOf } from '../serveTransport'

const page = (script: string): string =>
  `<!doctype html><html><head><script>${script}</script></head><body></body></html>`

const session = {
  endpoint: '/__tillora__/invoke',
  secret: 'ab'.repeat(32),
  serverUrl: 'http://127.0.0.1:8787/"odd};{"',
}
const assigned = `window.__TILLORA_SERVE__ = ${JSON.stringify(session)};`

describe('reading the serve-mode session from the start page', () => {
  it.each([
    ['alone on its line', page(`${assigned}\nwindow.__TILLORA__ = { invoke() {} };`)],
    ['followed by more code on the same line', page(`${assigned}window.__TILLORA__ = {};`)],
  ])('takes endpoint and secret from the assigned object %s', (_, html) => {
    expect(readServeSession(html)).toEqual({ endpoint: session.endpoint, secret: session.secret })
  })

  it.each([
    ['no session at all', page('')],
    ['a session without its secret', page('window.__TILLORA_SERVE__ = {"endpoint":"/e"};')],
    ['a session cut short', page('window.__TILLORA_SERVE__ = {"endpoint":"/e",')],
  ])('fails plainly on %s', (_, html) => {
    expect(() => readServeSession(html)).toThrow(/serve mode/)
  })
})

describe('the session cookie set by opening the printed address', () => {
  it.each([
    [['tillora_session_1420=abc; Path=/; HttpOnly; SameSite=Strict'], '1420', 'abc'],
    [['theme=dark; Path=/', 'tillora_session_39001=f00d; HttpOnly'], '39001', 'f00d'],
  ])('is found among %j', (headers, port, value) => {
    expect(sessionCookieOf(headers)).toEqual({ name: `tillora_session_${port}`, value })
  })

  it.each([[[]], [['theme=dark; Path=/']], [['tillora_session_1420; HttpOnly']]])(
    'is missed plainly in %j',
    (headers) => {
      expect(() => sessionCookieOf(headers)).toThrow(/set no session cookie/)
    },
  )
})
