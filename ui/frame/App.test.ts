// @vitest-environment happy-dom
import { flushPromises } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { mountTill } from './testing/mountTill'
import { tillServices } from './testing/tillServices'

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
