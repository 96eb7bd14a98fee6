// @vitest-environment happy-dom
import { flushPromises } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { mountTill } from './testing/mountTill'
import { emptyRun, memoryStore, tillServices } from './testing/tillServices'
import { UPLOAD_EVERY_MS } from './uploads'

afterEach(() => vi.useRealTimers())

describe('routes and their guard', () => {
  it.each(['/', '/warehouse', '/no-such-screen', '/login'])(
    'sends a signed-out start on %s to the login screen',
    async (path) => {
      const { services } = tillServices()
      const { wrapper, router } = await mountTill(path, services)
      expect(router.currentRoute.value.name).toBe('login')
      expect(wrapper.text()).toContain('Sign in to your POS account')
      wrapper.unmount()
    },
  )

  it.each([
    ['/', 'home', 'Welcome back, '],
    ['/login', 'login', 'Sign in to your POS account'],
    ['/warehouse', 'warehouse', 'products held on this till'],
    ['/pos-not-built-yet', 'not-found', 'Page not found'],
  ])('opens %s for a signed-in till', async (path, name, text) => {
    const { services } = tillServices({ token: 'T' })
    const { wrapper, router } = await mountTill(path, services)
    expect(router.currentRoute.value.name).toBe(name)
    expect(wrapper.text()).toContain(text)
    wrapper.unmount()
  })

  it('leads from "Page not found" back home', async () => {
    const { services } = tillServices({ token: 'T' })
    const { wrapper, router } = await mountTill('/nowhere', services)
    await wrapper.get('a.home-link').trigger('click')
    await flushPromises()
    expect(router.currentRoute.value.path).toBe('/')
    wrapper.unmount()
  })
})

describe('connectivity', () => {
  it('turns online first and then starts one upload; going offline only turns the flag', async () => {
    const { services } = tillServices({ token: 'T', online: false })
    const onlineWhenUploadStarted: boolean[] = []
    services.sync.syncPendingSales.mockImplementation(async () => {
      onlineWhenUploadStarted.push(services.online.isOnline.value)
      return emptyRun
    })
    const { wrapper } = await mountTill('/warehouse', services)

    window.dispatchEvent(new Event('online'))
    expect(onlineWhenUploadStarted).toEqual([true])

    window.dispatchEvent(new Event('offline'))
    expect(services.online.isOnline.value).toBe(false)
    expect(services.sync.syncPendingSales).toHaveBeenCalledTimes(1)

    wrapper.unmount()
    window.dispatchEvent(new Event('online'))
    expect(services.sync.syncPendingSales).toHaveBeenCalledTimes(1)
    expect(services.online.isOnline.value).toBe(false)
  })
})

describe('uploads on every screen', () => {
  it('sends queued sales every minute while online and signed in, and counts them again', async () => {
    vi.useFakeTimers()
    const store = memoryStore({ pendingCount: 0 })
    const { services } = tillServices({ token: 'T', store })
    services.sync.syncPendingSales.mockImplementation(async () => {
      store.state.pendingCount = 1
      return { offline: false, sent: 1, notSent: 1, firstReason: 'No.', signInNeeded: false }
    })
    const { wrapper } = await mountTill('/warehouse', services)
    const minute = async () => {
      await vi.advanceTimersByTimeAsync(UPLOAD_EVERY_MS)
      await flushPromises()
    }

    await minute()
    expect(services.sync.syncPendingSales).not.toHaveBeenCalled()

    store.state.pendingCount = 2
    await minute()
    expect(services.sync.syncPendingSales).toHaveBeenCalledTimes(1)
    expect(services.status.waiting.value).toBe(1)

    services.online.setOnline(false)
    await minute()
    expect(services.sync.syncPendingSales).toHaveBeenCalledTimes(1)

    services.online.setOnline(true)
    wrapper.unmount()
    await minute()
    expect(services.sync.syncPendingSales).toHaveBeenCalledTimes(1)
  })

  it('asks for an online sign-in on every screen but the login screen once the server wants one', async () => {
    const { services } = tillServices({ token: 'T' })
    const { wrapper, router } = await mountTill('/warehouse', services)
    const asked = () => wrapper.find('.sign-in-asked')
    expect(asked().exists()).toBe(false)

    services.status.signInNeeded()
    await flushPromises()
    expect(asked().text()).toContain('Sales stay queued until you sign in online.')
    await asked().get('a').trigger('click')
    await flushPromises()
    expect(router.currentRoute.value.name).toBe('login')
    expect(asked().exists()).toBe(false)
    wrapper.unmount()
  })
})
