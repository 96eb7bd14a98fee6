import { afterEach, describe, expect, it, vi } from 'vitest'

// Each case is a fresh run of the interface: the transport is chosen once per run.
async function freshBridge() {
  vi.resetModules()
  return import('../bridge')
}

afterEach(() => {
  vi.unstubAllGlobals()
  vi.unstubAllEnvs()
})

describe('inside a page', () => {
  it('sends commands through the object the host placed into the page', async () => {
    const hostInvoke = vi.fn(async () => ['answer'])
    vi.stubGlobal('window', { __TILLORA__: { invoke: hostInvoke, serverUrl: 'http://hq:1' } })
    const { invoke, hostServerUrl } = await freshBridge()

    await expect(invoke('sql.select', { db: 'x' })).resolves.toEqual(['answer'])
    expect(hostInvoke).toHaveBeenCalledWith('sql.select', { db: 'x' })
    expect(hostServerUrl()).toBe('http://hq:1')
  })

  it('rejects with an Error carrying the host text, whatever form the host rejected with', async () => {
    const hostInvoke = vi
      .fn()
      .mockRejectedValueOnce('database x not loaded')
      .mockRejectedValueOnce(new Error('Command sql.drop not allowed by ACL'))
    vi.stubGlobal('window', { __TILLORA__: { invoke: hostInvoke } })
    const { invoke } = await freshBridge()

    const first = await invoke('sql.execute').catch((e: unknown) => e)
    expect(first).toBeInstanceOf(Error)
    expect((first as Error).message).toBe('database x not loaded')
    await expect(invoke('sql.drop')).rejects.toThrow('Command sql.drop not allowed by ACL')
  })
})

it('outside a page and without a serve address there is no bridge to use', async () => {
  vi.stubEnv('TILLORA_SERVE_URL', '')
  const { invoke, hostServerUrl } = await freshBridge()
  await expect(invoke('sql.load')).rejects.toThrow(/No command bridge/)
  expect(hostServerUrl()).toBeUndefined()
})
