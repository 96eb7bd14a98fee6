// @vitest-environment happy-dom
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { tillServicesKey } from '../frame/context'
import { exitPinKey, tillIdentityKey } from './context'
import type { ExitPinService } from './exitPin'
import type { TillIdentityService } from './tillName'
import SettingsView from './SettingsView.vue'

let wrapper: VueWrapper | undefined
afterEach(() => wrapper?.unmount())

// The host's rules over a PIN in memory: a change needs the current PIN once one is set.
function hostDouble(initial = '') {
  const state = { pin: initial, calls: [] as [string, string][] }
  const service: ExitPinService = {
    isSet: () => Promise.resolve(state.pin !== ''),
    change: (pin, current) => {
      state.calls.push([pin, current])
      if (state.pin !== '' && current !== state.pin)
        return Promise.reject(new Error('The current PIN is not right.'))
      state.pin = pin
      return Promise.resolve()
    },
  }
  return { state, service }
}

/** The store's `meta` table, in memory. */
function metaStore(meta: Record<string, string> = {}) {
  return {
    meta,
    getMeta: async (key: string) => meta[key] ?? null,
    setMeta: async (key: string, value: string) => void (meta[key] = value),
  }
}

// The till's identity as the store keeps it, in memory.
function storedIdentity(name: string | null = null) {
  const state = { till_id: '8c1f4e2a9b7d40c6a5e3f1b2d9c8e7a6', till_name: name ?? 'Till 1' }
  const service: TillIdentityService = {
    read: () => Promise.resolve({ ...state }),
    rename: (renamed) => {
      state.till_name = renamed
      return Promise.resolve()
    },
  }
  return { state, service }
}

async function openSettings(
  service: ExitPinService,
  store = metaStore(),
  till = storedIdentity().service,
) {
  wrapper = mount(SettingsView, {
    global: {
      provide: {
        [exitPinKey as symbol]: service,
        [tillServicesKey as symbol]: { store },
        [tillIdentityKey as symbol]: till,
      },
      stubs: { RouterLink: true },
    },
  })
  await flushPromises()
  return wrapper
}

async function fill(view: VueWrapper, fields: Record<string, string>) {
  for (const [name, value] of Object.entries(fields)) {
    await view.get(`input[name=${name}]`).setValue(value)
  }
}

describe('SettingsView', () => {
  it('sets a first PIN, then changes it only with the current one', async () => {
    const { state, service } = hostDouble()
    const view = await openSettings(service)
    expect(view.get('.status').text()).toBe('No exit PIN is set.')
    expect(view.find('input[name=current-pin]').exists()).toBe(false)

    await fill(view, { 'new-pin': '482913', 'repeat-pin': '482913' })
    await view.get('form.pin-form').trigger('submit')
    await flushPromises()
    expect(state.pin).toBe('482913')
    expect(view.get('.toast').text()).toBe('Exit PIN saved.')
    expect(view.get('.status').text()).toBe('An exit PIN is set.')
    expect((view.get('input[name=new-pin]').element as HTMLInputElement).value).toBe('')

    await fill(view, { 'current-pin': '1111', 'new-pin': '5555', 'repeat-pin': '5555' })
    await view.get('form.pin-form').trigger('submit')
    await flushPromises()
    expect(view.get('.toast').text()).toBe('The current PIN is not right.')
    expect(state.pin).toBe('482913')

    await fill(view, { 'current-pin': '482913' })
    await view
      .findAll('button')
      .find((b) => b.text() === 'Remove PIN')
      ?.trigger('click')
    await flushPromises()
    expect(state.pin).toBe('')
    expect(view.get('.toast').text()).toBe('Exit PIN removed.')
    expect(view.get('.status').text()).toBe('No exit PIN is set.')
  })

  it.each([
    ['123', '123', 'The PIN must be 4 to 12 digits.'],
    ['12ab', '12ab', 'The PIN must be 4 to 12 digits.'],
    ['1234567890123', '1234567890123', 'The PIN must be 4 to 12 digits.'],
    ['4829', '4828', 'The two PINs differ.'],
  ])('refuses %s repeated as %s before asking the host', async (pin, repeated, message) => {
    const { state, service } = hostDouble()
    const view = await openSettings(service)
    await fill(view, { 'new-pin': pin, 'repeat-pin': repeated })
    await view.get('form.pin-form').trigger('submit')
    await flushPromises()
    expect(view.get('.toast').text()).toBe(message)
    expect(state.calls).toEqual([])
  })

  it("shows this till's id and name, and keeps a new name trimmed", async () => {
    const till = storedIdentity()
    const view = await openSettings(hostDouble().service, metaStore(), till.service)
    const section = view.get('.this-till')
    expect(section.get('code').text()).toBe('8c1f4e2a9b7d40c6a5e3f1b2d9c8e7a6')
    expect((section.get('input[name=till-name]').element as HTMLInputElement).value).toBe('Till 1')

    await section.get('input[name=till-name]').setValue('  Counter 2 ')
    await section.get('form').trigger('submit')
    await flushPromises()
    expect(till.state.till_name).toBe('Counter 2')
    expect(view.get('.toast').text()).toBe('Till name saved.')

    await section.get('input[name=till-name]').setValue('   ')
    await section.get('form').trigger('submit')
    await flushPromises()
    expect(till.state.till_name).toBe('Counter 2')
    expect(view.get('.toast').text()).toBe('Enter a name for this till.')
  })
})

describe('the Shop & GST section', () => {
  const shop = (view: VueWrapper) => view.get('[aria-labelledby=shop-gst-title]')

  it('shows what is stored and saves its part over it, keeping the printer’s', async () => {
    const store = metaStore({
      receipt_settings: JSON.stringify({ shop_name: 'Sharma Stores', printer: { width: 48 } }),
    })
    const view = await openSettings(hostDouble().service, store)
    const section = shop(view)
    expect((section.get('input[name=shop-name]').element as HTMLInputElement).value).toBe(
      'Sharma Stores',
    )

    await section.get('textarea[name=address]').setValue('12 MG Road\n\n  Pune 411001 ')
    await section.get('input[name=gstin]').setValue('27aapfu0939f1zv')
    await section.get('input[name=phone]').setValue('020 5550 1234')
    await section.get('input[name=add-gst]').setValue(true)
    await section.get('form').trigger('submit')
    await flushPromises()

    expect(JSON.parse(store.meta.receipt_settings!)).toEqual({
      shop_name: 'Sharma Stores',
      address_lines: ['12 MG Road', 'Pune 411001'],
      gstin: '27AAPFU0939F1ZV',
      phone: '020 5550 1234',
      footer_lines: [],
      add_gst_to_exclusive: true,
      round_to_rupee: false,
      printer: { width: 48 },
    })
    expect(view.get('.toast').text()).toBe('Shop settings saved.')
  })

  it('refuses a GSTIN that is not one, and stores nothing', async () => {
    const store = metaStore()
    const view = await openSettings(hostDouble().service, store)
    await shop(view).get('input[name=gstin]').setValue('27AAPFU0939')
    expect(shop(view).get('.problem').text()).toMatch(/^A GSTIN is 15 characters/)
    await shop(view).get('form').trigger('submit')
    await flushPromises()
    expect(store.meta).toEqual({})
    expect(view.get('.toast').text()).toMatch(/^A GSTIN is 15 characters/)
  })
})
