import { describe, expect, it, vi } from 'vitest'
import { setJsonHeaders } from './http'
import { OFFLINE_ITERATIONS } from './offlineSignIn'
import type { PageRunValues } from './pageRun'
import { createSessionService } from './SessionService'
import { fakeHttp, type FakeReply } from './testing/fakeHttp'
import { memorySecrets, memorySettings } from './testing/memory'
import { settlesAfter } from './testing/silence'

const API = 'http://hq.test/api/v1'

function setUp(
  reply: FakeReply | (() => FakeReply),
  stored: {
    settings?: Record<string, string>
    secrets?: Record<string, string>
    offlineIterations?: number
  } = {},
) {
  const { client, requests } = fakeHttp(typeof reply === 'function' ? reply : () => reply)
  setJsonHeaders(client)
  const settings = memorySettings(stored.settings)
  const secrets = memorySecrets(stored.secrets)
  const pageRun: PageRunValues = {}
  const clock = { now: Date.parse('2026-12-14T10:00:00.000Z') }
  const session = createSessionService({
    http: client,
    apiRoot: API,
    settings,
    secrets,
    pageRun,
    log: { error: vi.fn() },
    // Cut down from the real work, which one test below keeps.
    offlineIterations: 'offlineIterations' in stored ? stored.offlineIterations : 1000,
    now: () => clock.now,
  })
  // Any later call shows which headers the client now sends by default.
  const headersOfNextCall = async () => {
    await client.get(`${API}/probe`).catch(() => undefined)
    return requests.at(-1)!.headers
  }
  return { session, requests, settings, secrets, pageRun, headersOfNextCall, clock }
}

const user = { id: 3, name: 'Asha', warehouse: { id: 1, name: 'Main Store' } }

describe('login', () => {
  it.each([
    ['token inside data', { data: { token: 'T1', user } }, 'T1'],
    ['access_token inside data', { data: { access_token: 'T2', user } }, 'T2'],
    ['data null, token at the top', { data: null, token: 'T3', user }, 'T3'],
    ['token preferred to access_token', { data: { token: 'T4', access_token: 'X', user } }, 'T4'],
  ])('signs in with %s', async (_case, body, token) => {
    const { session, requests, settings, secrets, headersOfNextCall } = setUp({ status: 200, body })

    await expect(session.login('a@b.co', ' pw ')).resolves.toEqual({ token, user })

    expect(requests[0]).toMatchObject({
      method: 'POST',
      url: `${API}/auth/login`,
      body: { email: 'a@b.co', password: ' pw ' },
      headers: { Accept: 'application/json', 'Content-Type': 'application/json' },
    })
    expect(secrets.values.get('auth_token')).toBe(token)
    expect(settings.values.has('auth_token')).toBe(false)
    expect(JSON.parse(settings.values.get('auth_user')!)).toEqual(user)
    expect(JSON.parse(settings.values.get('selected_warehouse')!)).toEqual(user.warehouse)
    expect(session.isLoggedIn()).toBe(true)
    expect((await headersOfNextCall())['Authorization']).toBe(`Bearer ${token}`)
  })

  it.each<[string, FakeReply, string]>([
    [
      'a refusal',
      { status: 401, body: { message: 'Invalid credentials' } },
      'Request failed with status code 401',
    ],
    ['no reply', 'no reply', 'Network Error'],
    [
      'an empty token',
      { status: 200, body: { data: { token: '', user } } },
      'No token returned from server',
    ],
    ['no token at all', { status: 200, body: { data: { user } } }, 'No token returned from server'],
  ])('stores nothing after %s', async (_case, reply, message) => {
    const before = { selected_warehouse: '{"name":"Old Store"}' }
    const { session, settings, secrets, headersOfNextCall } = setUp(reply, { settings: before })

    await expect(session.login('a@b.co', 'pw')).rejects.toThrow(message)

    expect(Object.fromEntries(settings.values)).toEqual(before)
    expect(secrets.values.size).toBe(0)
    expect(session.isLoggedIn()).toBe(false)
    expect((await headersOfNextCall())['Authorization']).toBeUndefined()
  })

  it('gives up after 15 s of silence as after no reply, storing nothing', async () => {
    vi.useFakeTimers()
    try {
      const { session, secrets } = setUp('silence')
      await expect(settlesAfter(session.login('a@b.co', 'pw'), 15_000)).rejects.toThrow(
        'timeout of 15000ms exceeded',
      )
      expect(secrets.values.size).toBe(0)
      expect(session.isLoggedIn()).toBe(false)
    } finally {
      vi.useRealTimers()
    }
  })

  it('keeps the reply body on a refusal for the screen to read', async () => {
    const { session } = setUp({ status: 422, body: { error: 'Locked' } })
    await expect(session.login('a@b.co', 'pw')).rejects.toMatchObject({
      response: { data: { error: 'Locked' } },
    })
  })

  it('stores nothing when the secret store cannot keep the token', async () => {
    const { session, settings, secrets } = setUp({ status: 200, body: { token: 'T', user } })
    secrets.set = async () => {
      throw new Error('Secret store locked')
    }
    await expect(session.login('a@b.co', 'pw')).rejects.toThrow('Secret store locked')
    expect(settings.values.size).toBe(0)
    expect(session.isLoggedIn()).toBe(false)
  })

  it('keeps an empty user record when the reply has none', async () => {
    const { session, settings, pageRun } = setUp({ status: 200, body: { token: 'T' } })
    await session.login('a@b.co', 'pw')
    expect(settings.values.get('auth_user')).toBe('{}')
    expect(session.getUserName()).toBe('User')
    pageRun.__POS_USER_NAME__ = 'a@b.co'
    expect(session.getUserName()).toBe('a@b.co')
  })
})

describe('the stored session', () => {
  it('restores a stored token and its header', async () => {
    const { session, headersOfNextCall } = setUp('no reply', { secrets: { auth_token: 'T9' } })
    expect(session.isLoggedIn()).toBe(false)
    await expect(session.loadStoredToken()).resolves.toBe('T9')
    expect(session.isLoggedIn()).toBe(true)
    expect(session.restoreSession()).toBe(true)
    expect((await headersOfNextCall())['Authorization']).toBe('Bearer T9')
  })

  it('signs out but keeps the warehouse for the next user', async () => {
    let body: unknown = { data: { token: 'T1', user } }
    const { session, settings, secrets, headersOfNextCall } = setUp(() => ({ status: 200, body }))
    await session.login('a@b.co', 'pw')

    await session.logout()

    expect(session.isLoggedIn()).toBe(false)
    expect(secrets.values.has('auth_token')).toBe(false)
    expect(settings.values.has('auth_user')).toBe(false)
    expect(settings.values.has('selected_warehouse')).toBe(true)
    expect((await headersOfNextCall())['Authorization']).toBeUndefined()

    body = { data: { token: 'T2', user: { name: 'Ravi' } } }
    await session.login('r@b.co', 'pw')
    expect(session.getWarehouseName()).toBe('Main Store')
    expect(session.getUserName()).toBe('Ravi')
  })

  it('stays signed in as it was when the stored token cannot be deleted', async () => {
    const { session, settings, secrets, headersOfNextCall } = setUp({
      status: 200,
      body: { token: 'T1', user },
    })
    await session.login('a@b.co', 'pw')
    secrets.delete = async () => {
      throw new Error('Secret store locked')
    }

    await expect(session.logout()).rejects.toThrow('Secret store locked')

    expect(session.isLoggedIn()).toBe(true)
    expect(session.getAuthToken()).toBe('T1')
    expect(secrets.values.get('auth_token')).toBe('T1')
    expect(JSON.parse(settings.values.get('auth_user')!)).toEqual(user)
    expect((await headersOfNextCall())['Authorization']).toBe('Bearer T1')
  })

  it.each<[string, Record<string, string>, PageRunValues, string]>([
    [
      'the selected warehouse',
      { selected_warehouse: '{"name":"A"}', auth_user: '{"warehouse":{"name":"B"}}' },
      { __POS_WAREHOUSE_NAME__: 'C' },
      'A',
    ],
    [
      "the user's warehouse",
      { auth_user: '{"warehouse":{"name":"B"}}' },
      { __POS_WAREHOUSE_NAME__: 'C' },
      'B',
    ],
    [
      'the page-run value',
      { selected_warehouse: 'not json', auth_user: '{"name":"x"}' },
      { __POS_WAREHOUSE_NAME__: 'C' },
      'C',
    ],
    ['the built-in name', {}, {}, 'Tillora POS'],
  ])('names the warehouse after %s', (_case, settings, pageRunValues, expected) => {
    const { session, pageRun } = setUp('no reply', { settings })
    Object.assign(pageRun, pageRunValues)
    expect(session.getWarehouseName()).toBe(expected)
  })

  it('treats stored records that are not valid JSON as missing', () => {
    const { session } = setUp('no reply', {
      settings: { auth_user: '{broken', selected_warehouse: '' },
    })
    expect(session.getAuthUser()).toBeNull()
    expect(session.getSelectedWarehouse()).toBeNull()
    expect(session.getUserName()).toBe('User')
  })
})

describe('offline sign-in', () => {
  /** A till where the cashier signed in online once, then signed out; the server may vanish. */
  async function signedInOnceThenOut() {
    const server = { reachable: true }
    const till = setUp(() =>
      server.reachable ? { status: 200, body: { data: { token: 'T1', user } } } : 'no reply',
    )
    await till.session.login('asha@tillora.test', 'counter-7391')
    await till.session.logout()
    server.reachable = false
    return till
  }

  it('lets the last user in again without the server, with no token and nothing of the password kept', async () => {
    const { session, settings, secrets, headersOfNextCall } = await signedInOnceThenOut()

    await expect(session.login('asha@tillora.test', 'counter-7391')).resolves.toEqual({
      token: '',
      user,
    })

    expect(session.isLoggedIn()).toBe(true)
    expect(session.isOfflineSession()).toBe(true)
    expect(session.getUserName()).toBe('Asha')
    expect(session.getWarehouseName()).toBe('Main Store')
    expect(secrets.values.has('auth_token')).toBe(false)
    expect((await headersOfNextCall())['Authorization']).toBeUndefined()
    const stored = [...settings.values.values(), ...secrets.values.values()].join('\n')
    expect(stored).not.toContain('counter-7391')

    // Signing out ends the offline session too.
    await session.logout()
    expect(session.isLoggedIn()).toBe(false)
  })

  it.each([
    ['another e-mail', 'ravi@tillora.test', 'counter-7391'],
    ['a wrong password', 'asha@tillora.test', 'counter-7392'],
    ['the e-mail in other letters', 'Asha@tillora.test', 'counter-7391'],
  ])('refuses %s as it would without the check', async (_case, email, password) => {
    const { session } = await signedInOnceThenOut()
    await expect(session.login(email, password)).rejects.toThrow('Network Error')
    expect(session.isLoggedIn()).toBe(false)
  })

  it('never checks offline when the server answered, nor before anyone signed in online here', async () => {
    const refused = setUp({ status: 401, body: { message: 'Invalid credentials' } })
    await expect(refused.session.login('asha@tillora.test', 'pw')).rejects.toThrow(
      'Request failed with status code 401',
    )

    const fresh = setUp('no reply')
    await expect(fresh.session.signInOffline('asha@tillora.test', 'pw')).resolves.toBeNull()
    expect(fresh.settings.values.size).toBe(0)
  })

  it('makes wrong attempts wait longer and longer, the right password included, and forgets them once in', async () => {
    const { session, clock } = await signedInOnceThenOut()
    const attempt = (password: string) => session.signInOffline('asha@tillora.test', password)

    for (let i = 0; i < 3; i++) await expect(attempt('wrong')).resolves.toBeNull()
    await expect(attempt('counter-7391')).rejects.toThrow(
      'Too many attempts. Try again in 30 seconds.',
    )
    clock.now += 30_000
    await expect(attempt('wrong')).resolves.toBeNull()
    clock.now += 59_000
    await expect(attempt('counter-7391')).rejects.toThrow(
      'Too many attempts. Try again in 1 second.',
    )
    clock.now += 1_000
    await expect(attempt('counter-7391')).resolves.toEqual(user)

    await session.logout()
    await expect(attempt('wrong')).resolves.toBeNull()
    await expect(attempt('counter-7391')).resolves.toEqual(user)
  })

  it('lets only the last user who signed in online in', async () => {
    const replies: Record<string, unknown> = {
      'asha@tillora.test': { token: 'T1', user },
      'ravi@tillora.test': { token: 'T2', user: { name: 'Ravi' } },
    }
    const server = { reachable: true }
    const { session, requests } = setUp(() =>
      server.reachable
        ? { status: 200, body: replies[(requests.at(-1)!.body as { email: string }).email] }
        : 'no reply',
    )
    await session.login('asha@tillora.test', 'asha-pw')
    await session.logout()
    await session.login('ravi@tillora.test', 'ravi-pw')
    await session.logout()
    server.reachable = false

    await expect(session.signInOffline('asha@tillora.test', 'asha-pw')).resolves.toBeNull()
    await expect(session.signInOffline('ravi@tillora.test', 'ravi-pw')).resolves.toEqual({
      name: 'Ravi',
    })
  })

  it('keeps a salted PBKDF2-SHA256 hash of the full work, new salt at every sign-in', async () => {
    const { session, settings } = setUp(
      { status: 200, body: { token: 'T1', user } },
      { offlineIterations: undefined },
    )
    const verifier = async () => {
      await session.login('asha@tillora.test', 'counter-7391')
      await session.logout()
      return JSON.parse(settings.values.get('offline_sign_in')!) as Record<string, unknown>
    }
    const first = await verifier()
    const second = await verifier()

    expect(first.iterations).toBe(OFFLINE_ITERATIONS)
    expect(OFFLINE_ITERATIONS).toBeGreaterThanOrEqual(600_000)
    expect(first.salt).not.toBe(second.salt)
    expect(first.hash).not.toBe(second.hash)
    expect(Object.keys(first).sort()).toEqual(['email', 'hash', 'iterations', 'salt', 'user'])
  })
})
