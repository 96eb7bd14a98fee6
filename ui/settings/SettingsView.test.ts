// @vitest-environment happy-dom
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { exitPinKey } from './context'
import type { ExitPinService } from './exitPin'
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

async function openSettings(service: ExitPinService) {
  wrapper = mount(SettingsView, {
    global: { provide: { [exitPinKey as symbol]: service }, stubs: { RouterLink: true } },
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
    await view.get('form').trigger('submit')
    await flushPromises()
    expect(state.pin).toBe('482913')
    expect(view.get('.toast').text()).toBe('Exit PIN saved.')
    expect(view.get('.status').text()).toBe('An exit PIN is set.')
    expect((view.get('input[name=new-pin]').element as HTMLInputElement).value).toBe('')

    await fill(view, { 'current-pin': '1111', 'new-pin': '5555', 'repeat-pin': '5555' })
    await view.get('form').trigger('submit')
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
    await view.get('form').trigger('submit')
    await flushPromises()
    expect(view.get('.toast').text()).toBe(message)
    expect(state.calls).toEqual([])
  })
})
