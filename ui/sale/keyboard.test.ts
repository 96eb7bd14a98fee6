import { describe, expect, it } from 'vitest'
import { billingKeys, type KeyAction, type KeyPress } from './keyboard'

const key = (name: string, more: Partial<KeyPress> = {}): KeyPress => ({
  key: name,
  inField: false,
  ...more,
})

describe('billingKeys', () => {
  it.each<[string, KeyPress[], KeyAction]>([
    [
      'a code typed with no field focused, then Enter',
      [...'8901', 'Enter'].map((k) => key(k)),
      { kind: 'scan', code: '8901' },
    ],
    ['Enter alone', [key('Enter')], { kind: 'none' }],
    [
      'a shortcut held with Ctrl is no typing',
      [key('7'), key('v', { withModifier: true }), key('Enter')],
      { kind: 'scan', code: '7' },
    ],
    [
      'typing into a field starts the code afresh',
      [key('1'), key('2', { inField: true }), key('3'), key('Enter')],
      { kind: 'scan', code: '3' },
    ],
    ['Escape drops what was typed', [key('1'), key('Escape'), key('Enter')], { kind: 'none' }],
    [
      'F8 in a field still opens the customers',
      [key('F8', { inField: true })],
      { kind: 'customer' },
    ],
  ])('%s', (_case, presses, last) => {
    const read = billingKeys()
    const actions = presses.map(read)
    expect(actions.at(-1)).toEqual(last)
  })
})
