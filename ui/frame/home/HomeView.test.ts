// @vitest-environment happy-dom
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { formatDate } from '../dates'
import { takeRestartMarker } from '../restartNotice'
import { mountTill } from '../testing/mountTill'
import { emptyRun, memoryStore, tillServices, type StoreContents } from '../testing/tillServices'

let wrapper: VueWrapper | undefined
afterEach(() => {
  wrapper?.unmount()
  vi.useRealTimers()
})

const signedIn = {
  token: 'T',
  settings: {
    auth_user: JSON.stringify({ name: 'priya', warehouse: { name: 'Main Store' } }),
  },
}

async function openHome(contents: Partial<StoreContents> = {}, online = true) {
  const store = memoryStore(contents)
  const till = tillServices({ ...signedIn, online, store })
  const mounted = await mountTill('/', till.services)
  wrapper = mounted.wrapper
  return { ...till, ...mounted, store, wrapper: mounted.wrapper }
}

function card(view: VueWrapper, title: string) {
  const found = view.findAll('button.card').find((c) => c.get('.title').text() === title)
  if (!found) throw new Error(`no card "${title}"`)
  return found
}

const badge = (view: VueWrapper, title: string) => card(view, title).find('.badge')
const toast = (view: VueWrapper) => view.find('.toast')

describe('HomeView', () => {
  it('shows the counts, badges and alert look read from the store', async () => {
    const syncedAt = '2024-05-23T14:05:09.123Z'
    const { wrapper } = await openHome(
      {
        pendingCount: 3,
        failedSales: [{ id: 1 }, { id: 2 }],
        products: [{ id: 1 }, { id: 2 }, { id: 3 }, { id: 4 }, { id: 5 }],
        productsSyncedAt: syncedAt,
      },
      false,
    )

    expect(card(wrapper, 'Sync Orders').get('.line').text()).toBe('3 orders pending sync')
    expect([badge(wrapper, 'Sync Orders').text(), badge(wrapper, 'Sync Orders').classes()]).toEqual(
      ['3', ['badge', 'red']],
    )
    expect(card(wrapper, 'Sync Product').get('.line').text()).toBe('5 products available')
    expect(badge(wrapper, 'Sync Product').classes()).toContain('green')
    expect(badge(wrapper, 'Failed Orders').text()).toBe('2')
    expect(card(wrapper, 'Failed Orders').classes()).toContain('alert')
    expect(wrapper.get('.status-bar').text()).toContain(
      `Last synced: ${formatDate(syncedAt, 'DD MMM YYYY, HH:mm:ss')}`,
    )
    expect(wrapper.get('.pill').text()).toBe('Offline')
    expect(wrapper.get('.pill').classes()).toContain('offline')
    expect(wrapper.get('.warehouse').text()).toBe('Main Store')
    expect(wrapper.get('.avatar').text()).toBe('P')
    expect(wrapper.get('h1').text()).toBe('Welcome back, priya')
  })

  it('shows no badge, no alert and no last-synced time on a fresh till', async () => {
    const { wrapper, services } = await openHome()
    expect(wrapper.findAll('.badge')).toEqual([])
    expect(card(wrapper, 'Failed Orders').classes()).not.toContain('alert')
    expect(card(wrapper, 'Sync Product').get('.line').text()).toBe('Pull latest product data')
    // Nothing has answered yet, so the header claims no more than the platform's flag.
    expect(wrapper.get('.pill').text()).toBe('Online')
    expect(wrapper.get('.pill').classes()).toContain('unknown')
    services.status.answered()
    await flushPromises()
    expect(wrapper.get('.pill').text()).toBe('Synced')
    expect(wrapper.get('.status-bar').text()).not.toContain('Last synced')
  })

  it('shows in its header whether the server answers and how many sales wait', async () => {
    const syncedAt = '2024-05-23T14:05:09.123Z'
    const { wrapper, services, store } = await openHome({ productsSyncedAt: syncedAt })
    const pill = () => [wrapper.get('.pill').text(), wrapper.get('.pill').classes().at(-1)]

    services.status.answered()
    await flushPromises()
    expect(pill()).toEqual([`Synced ${formatDate(syncedAt, 'hh:mm A')}`, 'online'])

    // A sale queued by an upload timer elsewhere reaches the header and the card.
    store.state.pendingCount = 2
    services.status.setWaiting(2)
    await flushPromises()
    expect(pill()).toEqual(['2 waiting', 'waiting'])
    expect(card(wrapper, 'Sync Orders').get('.line').text()).toBe('2 orders pending sync')

    services.status.unanswered()
    await flushPromises()
    expect(pill()).toEqual(['Offline', 'offline'])
  })

  it('starts the three syncs when it opens online and refreshes after products and upload', async () => {
    const { services, store } = await openHome()
    expect(services.sync.syncProducts).toHaveBeenCalledTimes(1)
    expect(services.sync.syncCustomers).toHaveBeenCalledTimes(1)
    expect(services.sync.syncPendingSales).toHaveBeenCalledTimes(1)
    expect(store.getPendingSaleCount).toHaveBeenCalledTimes(3)
  })

  // Left while it still reads its counts. The billing screen starts the same syncs once its grid
  // is painted, so the dashboard leaves them to it; another screen starts none, so the dashboard
  // does. Its own syncs show as the refreshes that follow them.
  it.each([
    ['/pos', 'leaves them to the billing screen', 1],
    ['/sales', 'still starts them', 3],
  ])('left for %s before its syncs start, %s', async (path, _outcome, refreshes) => {
    const store = memoryStore()
    let openStore: (db: string) => void = () => {}
    const opened = new Promise<string>((done) => (openStore = done))
    store.init.mockImplementation(() => opened)
    const till = tillServices({ ...signedIn, store })
    const mounted = await mountTill('/', till.services)
    wrapper = mounted.wrapper
    await mounted.router.push(path)
    openStore('sqlite:tillora-pos.db')
    await flushPromises()

    expect(store.getPendingSaleCount).toHaveBeenCalledTimes(refreshes)
  })

  it('starts no sync when it opens offline, and the sync cards say so', async () => {
    const { wrapper, services } = await openHome({}, false)
    for (const title of ['Sync Orders', 'Sync Product']) {
      await card(wrapper, title).trigger('click')
      expect(toast(wrapper).text()).toBe('You are offline.')
      expect(toast(wrapper).classes()).toContain('error')
    }
    expect(
      Object.values(services.sync).every((operation) => operation.mock.calls.length === 0),
    ).toBe(true)
  })

  it('runs Sync Orders, refreshes the counts and reports "Orders synced!"', async () => {
    const { wrapper, services, store } = await openHome({ pendingCount: 2 })
    services.sync.syncPendingSales.mockImplementation(async () => {
      store.state.pendingCount = 0
      store.state.failedSales = [{ id: 9 }]
      return { ...emptyRun, sent: 2 }
    })

    await card(wrapper, 'Sync Orders').trigger('click')
    await flushPromises()

    expect(services.sync.syncPendingSales).toHaveBeenCalledTimes(2)
    expect(card(wrapper, 'Sync Orders').get('.line').text()).toBe('0 orders pending sync')
    expect(badge(wrapper, 'Failed Orders').text()).toBe('1')
    expect(toast(wrapper).text()).toBe('Orders synced!')
    expect(toast(wrapper).classes()).toContain('success')
  })

  it.each([
    [
      { sent: 1, notSent: 2, firstReason: 'server unreachable' },
      '2 orders not sent: server unreachable',
    ],
    [{ sent: 0, notSent: 1, firstReason: 'Stock mismatch' }, '1 orders not sent: Stock mismatch'],
  ])('warns when Sync Orders left sales unsent (%o)', async (run, message) => {
    const { wrapper, services } = await openHome({ pendingCount: 3 })
    services.sync.syncPendingSales.mockResolvedValueOnce({ ...emptyRun, ...run })

    await card(wrapper, 'Sync Orders').trigger('click')
    await flushPromises()

    expect(toast(wrapper).text()).toBe(message)
    expect(toast(wrapper).classes()).toContain('warn')
  })

  it.each([
    [true, 'Products updated!', 'success', '1 products available'],
    [false, 'Failed to sync products.', 'error', 'Pull latest product data'],
  ])('reports a product sync answering %s', async (answer, message, kind, line) => {
    const { wrapper, services, store } = await openHome()
    services.sync.syncProducts.mockImplementation(async () => {
      store.state.products = [{ id: 1 }]
      return answer
    })

    await card(wrapper, 'Sync Product').trigger('click')
    await flushPromises()

    expect(toast(wrapper).text()).toBe(message)
    expect(toast(wrapper).classes()).toContain(kind)
    expect(card(wrapper, 'Sync Product').get('.line').text()).toBe(line)
  })

  it.each([
    [
      'the database cannot be opened',
      'init' as const,
      'cannot open /data/tillora-pos.db: SQLite error 14: unable to open database file',
      "The till's data folder cannot be opened or written. Check that it exists and that the till may write to it.",
    ],
    [
      'the upload run fills the disk',
      'upload' as const,
      'SQLite error 13: database or disk is full',
      "The till's disk is full. Free some space on it, then try again.",
    ],
  ])('says so in plain words when %s, and logs the full text', async (_c, where, text, shown) => {
    const fault = new Error(text)
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    const store = memoryStore()
    const till = tillServices({ ...signedIn, store })
    if (where === 'init') store.init.mockRejectedValueOnce(fault)
    else till.services.sync.syncPendingSales.mockRejectedValueOnce(fault)
    wrapper = (await mountTill('/', till.services)).wrapper
    await flushPromises()

    expect(toast(wrapper).text()).toBe(shown)
    expect(logged).toHaveBeenCalledWith(expect.any(String), fault)
    logged.mockRestore()
  })

  it('clears its toast three seconds after showing it', async () => {
    const { wrapper } = await openHome({}, false)
    vi.useFakeTimers()
    await card(wrapper, 'Sync Orders').trigger('click')
    expect(toast(wrapper).exists()).toBe(true)
    vi.advanceTimersByTime(3000)
    await flushPromises()
    expect(toast(wrapper).exists()).toBe(false)
  })

  it.each([
    ['Point of Sale', '/pos'],
    ['Dashboard', '/day-report'],
    ['Day Report', '/day-report'],
    ['Payment In', '/payment-in'],
    ['Stock Details', '/stock'],
    ['Payment Out', '/payment-out'],
    ['B2B Invoice', '/b2b-invoice'],
    ['Sales', '/sales'],
    ['Failed Orders', '/failed-orders'],
    ['Warehouse', '/warehouse'],
  ])('leads from "%s" to %s', async (title, path) => {
    const { wrapper, router } = await openHome()
    // Screens other than the dashboard are fetched when first opened.
    const arrived = new Promise((done) => router.afterEach((to) => done(to.path)))
    await card(wrapper, title).trigger('click')
    expect(await arrived).toBe(path)
  })

  it('signs out and reloads the interface', async () => {
    const { wrapper, services, secrets, settings } = await openHome()
    services.status.answered()
    await wrapper.get('button.log-out').trigger('click')
    await flushPromises()
    expect(wrapper.find('[role="alertdialog"]').exists()).toBe(false)
    expect(services.session.isLoggedIn()).toBe(false)
    expect(secrets.values.has('auth_token')).toBe(false)
    expect(settings.values.has('auth_user')).toBe(false)
    expect(services.reload).toHaveBeenCalledTimes(1)
  })

  it.each([
    [
      'sales are queued',
      3,
      true,
      '3 sales are not uploaded yet. While the server cannot be reached you cannot sign in again. Log out anyway?',
    ],
    [
      'one sale is queued',
      1,
      true,
      '1 sale is not uploaded yet. While the server cannot be reached you cannot sign in again. Log out anyway?',
    ],
    [
      'the server cannot be reached',
      0,
      false,
      'While the server cannot be reached you cannot sign in again. Log out anyway?',
    ],
  ])('asks before signing out when %s', async (_case, waiting, reached, question) => {
    const { wrapper, services } = await openHome({ pendingCount: waiting })
    if (reached) services.status.answered()
    else services.status.unanswered()
    const dialog = () => wrapper.find('[role="alertdialog"]')

    await wrapper.get('button.log-out').trigger('click')
    await flushPromises()
    expect(dialog().text()).toContain(question)
    await dialog().get('button.cancel').trigger('click')
    expect(dialog().exists()).toBe(false)
    expect(services.session.isLoggedIn()).toBe(true)

    await wrapper.get('button.log-out').trigger('click')
    await flushPromises()
    await dialog().get('button.confirm').trigger('click')
    await flushPromises()
    expect(services.session.isLoggedIn()).toBe(false)
    expect(services.reload).toHaveBeenCalledTimes(1)
  })

  it('says once, after the window restarted a crashed page, that the screen was restarted', async () => {
    takeRestartMarker(
      { pathname: '/', search: '?restarted=after-fault', hash: '' },
      { state: null, replaceState: () => undefined },
    )
    const first = await openHome()
    expect(toast(first.wrapper).text()).toBe('The screen was restarted after a fault')
    expect(toast(first.wrapper).classes()).toContain('warn')
    first.wrapper.unmount()
    const again = await openHome()
    expect(toast(again.wrapper).exists()).toBe(false)
  })

  it('leads to the settings', async () => {
    const { wrapper, router } = await openHome()
    const arrived = new Promise((done) => router.afterEach((to) => done(to.path)))
    await wrapper.get('a.settings-link').trigger('click')
    expect(await arrived).toBe('/settings')
  })
})
