// @vitest-environment happy-dom
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import type { FakeReply } from '../../server/testing/fakeHttp'
import { mountTill } from '../testing/mountTill'
import { API, tillServices } from '../testing/tillServices'

let wrapper: VueWrapper | undefined
afterEach(() => wrapper?.unmount())

async function openLogin(options: Parameters<typeof tillServices>[0] = {}) {
  const till = tillServices(options)
  const mounted = await mountTill('/login', till.services)
  wrapper = mounted.wrapper
  return { ...till, ...mounted, wrapper: mounted.wrapper }
}

async function signIn(view: VueWrapper, email: string, password: string) {
  await view.get('#login-email').setValue(email)
  await view.get('#login-password').setValue(password)
  await view.get('form').trigger('submit')
  await flushPromises()
}

/** Signs in and waits for the answer, however long the offline check's hash takes to make. */
async function signInAndSettle(view: VueWrapper, email: string, password: string) {
  await signIn(view, email, password)
  await vi.waitFor(() => expect(view.find('.spinner').exists()).toBe(false))
  await flushPromises()
}

const fieldErrors = (view: VueWrapper) => view.findAll('.field-error').map((e) => e.text())
const serverError = (view: VueWrapper) => view.find('.server-error')

describe('LoginView', () => {
  it('shows both field messages for an empty form and sends nothing', async () => {
    const { wrapper, requests } = await openLogin()
    await signIn(wrapper, '', '')
    expect(fieldErrors(wrapper)).toEqual(['Email is required', 'Password is required'])
    expect(wrapper.get('#login-email').classes()).toContain('invalid')
    expect(requests).toEqual([])
  })

  it('refuses to sign in offline without a request, and says so in the footer', async () => {
    const { wrapper, requests, services } = await openLogin({ online: false })
    expect(wrapper.get('footer').text()).toBe('Offline — connect to sign in')

    await signIn(wrapper, 'a@b.co', 'pw')

    expect(serverError(wrapper).text()).toBe('⚠ No internet connection. Please connect to sign in.')
    expect(requests).toEqual([])
    services.online.setOnline(true)
    await flushPromises()
    expect(wrapper.get('footer').text()).toBe('Online')
  })

  it.each<[string, FakeReply, string]>([
    [
      'message',
      { status: 401, body: { message: 'Invalid credentials', error: 'x' } },
      'Invalid credentials',
    ],
    ['error', { status: 422, body: { error: 'Account locked' } }, 'Account locked'],
    ['no usable body', { status: 500, body: 'Oops' }, 'Request failed with status code 500'],
    ['no reply', 'no reply', 'Network Error'],
    ['no token', { status: 200, body: { data: { user: {} } } }, 'No token returned from server'],
  ])('shows the server refusal with %s', async (_case, reply, shown) => {
    const { wrapper, requests, settings, router } = await openLogin({ answer: () => reply })

    await signIn(wrapper, 'a@b.co', 'secret')

    expect(requests.map((r) => [r.url, r.body])).toEqual([
      [`${API}/auth/login`, { email: 'a@b.co', password: 'secret' }],
    ])
    expect(serverError(wrapper).text()).toBe(`⚠ ${shown}`)
    expect(settings.values.size).toBe(0)
    expect(router.currentRoute.value.name).toBe('login')
    expect(wrapper.get('button[type=submit]').attributes('disabled')).toBeUndefined()
  })

  it('disables the form with a spinner while signing in, then greets the typed e-mail at home', async () => {
    let answer!: (reply: FakeReply) => void
    const { wrapper, router, services } = await openLogin({
      answer: () => new Promise((resolve) => (answer = resolve)),
    })

    await signIn(wrapper, 'new.cashier@shop.in', 'pw')
    for (const control of ['#login-email', '#login-password', 'button[type=submit]']) {
      expect(wrapper.get(control).attributes('disabled')).toBeDefined()
    }
    expect(wrapper.find('.spinner').exists()).toBe(true)

    answer({ status: 200, body: { data: { token: 'T', user: {} } } })
    await flushPromises()

    expect(router.currentRoute.value.name).toBe('home')
    expect(services.pageRun.__POS_USER_NAME__).toBe('new.cashier@shop.in')
    expect(wrapper.text()).toContain('Welcome back, new.cashier@shop.in')
  })

  it.each([
    ['the till is offline', false],
    ['the server gives no answer', true],
  ])(
    'lets the last user who signed in online in again when %s, and no one else',
    async (_case, online) => {
      const server = { reachable: true }
      const { wrapper, router, services, requests } = await openLogin({
        answer: () =>
          server.reachable
            ? { status: 200, body: { token: 'T', user: { name: 'Asha' } } }
            : 'no reply',
      })
      await signInAndSettle(wrapper, 'asha@shop.in', 'counter-7391')
      await services.session.logout()
      await router.push('/login')
      server.reachable = false
      services.online.setOnline(online)
      const sentOnline = requests.length

      await signInAndSettle(wrapper, 'asha@shop.in', 'wrong')
      expect(serverError(wrapper).text()).toBe(
        online ? '⚠ Network Error' : '⚠ No internet connection. Please connect to sign in.',
      )
      expect(router.currentRoute.value.name).toBe('login')

      await signInAndSettle(wrapper, 'asha@shop.in', 'counter-7391')
      expect(router.currentRoute.value.name).toBe('home')
      expect(wrapper.text()).toContain('Welcome back, Asha')
      expect(requests.length - sentOnline).toBe(online ? 2 : 0)
    },
  )

  it('flips the password between hidden and shown without submitting', async () => {
    const { wrapper, requests } = await openLogin()
    const eye = wrapper.get('button.eye')
    expect([eye.text(), eye.attributes('tabindex')]).toEqual(['🔐', '-1'])
    await eye.trigger('click')
    expect(wrapper.get('#login-password').attributes('type')).toBe('text')
    expect(eye.text()).toBe('👁')
    expect(fieldErrors(wrapper)).toEqual([])
    expect(requests).toEqual([])
  })
})
