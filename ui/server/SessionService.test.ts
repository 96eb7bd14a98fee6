import { describe, expect, it, vi } from 'vitest'
import { setJsonHeaders } from './http'
import type { PageRunValues } from './pageRun'
import { createSessionService } from './SessionService'
import { fakeHttp, type FakeReply } from './testing/fakeHttp'
import { memorySecrets, memorySettings } from './testing/memory'
import { settlesAfter } from './testing/silence'

const API = 'http://hq.test/api/v1'

function setUp(
  reply: FakeReply | (() => FakeReply),
  stored: { settings?: Record<string, string>; secrets?: Record<string, string> } = {},
) {
  const { client, requests } = fakeHttp(typeof reply === 'function' ? reply : () => reply)
  setJsonHeaders(client)
  const settings = memorySettings(stored.settings)
  const secrets = memorySecrets(stored.secrets)
  const pageRun: PageRunValues = {}
  const session = createSessionService({ http: client, apiRoot: API, settings, secrets, pageRun })
  // Any later call shows which headers the client now sends by default.
  const headersOfNextCall = async () => {
    await client.get(`${API}/probe`).catch(() => undefined)
    return requests.at(-1)!.headers
  }
  return { session, requests, settings, secrets, pageRun, headersOfNextCall }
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
