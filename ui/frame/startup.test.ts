// @vitest-environment happy-dom
import type { InternalAxiosRequestConfig } from 'axios'
import { afterAll, afterEach, describe, expect, it, vi } from 'vitest'

/**
 * A host page around the interface: secrets in a map (null: a store that cannot be read), an empty
 * database, hq faked in axios.
 */
async function startIn(path: string, secrets: Record<string, string> | null) {
  vi.resetModules()
  document.body.innerHTML = '<div id="tillora-pos"></div>'
  history.replaceState(null, '', path)
  window.__TILLORA__ = {
    serverUrl: 'http://hq.test',
    invoke: async (command: string, args: Record<string, unknown>) => {
      // Answered a while later, as the host's store is: nothing may count on the answer before then.
      if (command === 'secrets.get') {
        await new Promise((done) => setTimeout(done, 20))
        if (secrets === null) throw new Error('the keyring is locked')
        return secrets[args['key'] as string] ?? null
      }
      if (command === 'sql.load') return 'sqlite:tillora-pos.db'
      if (command === 'sql.select') {
        const query = args['query'] as string
        if (/COUNT/.test(query)) return [{ columns: ['cnt'], rows: [[0]] }]
        // The till's identity, which the opening makes before anything reads the store.
        if (/FROM meta WHERE key IN/.test(query))
          return [{ columns: ['key', 'value'], rows: [['till_id', 'a'.repeat(32)]] }]
        return []
      }
      if (command === 'sql.execute') return [0, 0]
      if (command === 'sql.batch') return [0, 0]
      throw new Error(`Command ${command} not allowed by ACL`)
    },
  }
  const sent: { url: string; authorization: unknown; accept: unknown }[] = []
  const { http } = await import('../server/http')
  http.defaults.adapter = async (config: InternalAxiosRequestConfig) => {
    sent.push({
      url: config.url ?? '',
      authorization: config.headers.get('Authorization'),
      accept: config.headers.get('Accept'),
    })
    return { data: [], status: 200, statusText: 'OK', headers: {}, config }
  }
  const { startInterface } = await import('./startup')
  await startInterface()
  return sent
}

const patiently = { timeout: 10_000 }

afterEach(() => {
  delete window.__TILLORA__
})

// Start-up fetches the next screens' code in the background; the file ends once it is in.
afterAll(async () => {
  const { loadHomeView, loadPosView } = await import('./routes')
  await Promise.all([loadHomeView(), loadPosView()])
}, 60_000)

// The first import compiles every screen, which takes a while on a busy machine.
describe('start-up', { timeout: 60_000 }, () => {
  it('opens the dashboard from a stored token, with the header set for its first requests', async () => {
    const sent = await startIn('/', { auth_token: 'T1' })

    await vi.waitFor(
      () => expect(document.body.textContent).toContain('Welcome back, User'),
      patiently,
    )
    await vi.waitFor(
      () =>
        expect(sent.map((request) => request.url).sort()).toEqual([
          'http://hq.test/api/v1/customers?type=customer&limit=500',
          'http://hq.test/api/v1/pos/products',
        ]),
      patiently,
    )
    for (const request of sent) {
      expect(request).toMatchObject({ authorization: 'Bearer T1', accept: 'application/json' })
    }
  })

  it('names the stored user and warehouse for the sales of a run that starts signed in', async () => {
    localStorage.setItem('auth_user', JSON.stringify({ id: 7, name: 'Asha', warehouse: { id: 3 } }))
    try {
      await startIn('/', { auth_token: 'T1' })
      expect(globalThis).toMatchObject({ __POS_USER_ID__: 7, __POS_WAREHOUSE_ID__: 3 })
      // The dashboard's code arrives on its own; the next start must not meet it half-way.
      await vi.waitFor(
        () => expect(document.body.textContent).toContain('Welcome back, Asha'),
        patiently,
      )
    } finally {
      localStorage.removeItem('auth_user')
    }
  })

  it.each([
    ['no stored token', {}],
    ['a secret store that cannot be read', null],
  ])('sends a start with %s to the login screen', async (_case, secrets) => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {})
    try {
      const sent = await startIn('/warehouse', secrets)

      await vi.waitFor(() => expect(location.pathname).toBe('/login'), patiently)
      expect(document.body.textContent).toContain('Sign in to your POS account')
      expect(sent).toEqual([])
      expect(errors.mock.calls.length > 0).toBe(secrets === null)
    } finally {
      errors.mockRestore()
    }
  })
})
