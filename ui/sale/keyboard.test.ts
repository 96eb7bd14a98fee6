import { describe, expect, it } from 'vitest'
import { billingKeys, type KeyAction, type KeyPress } from './keyboard'

type Key = Omit<KeyPress, 'at'> & { gap?: number }

const key = (name: string, more: Partial<Key> = {}): Key => ({
  key: name,
  inField: false,
  ...more,
})

/** Keys a second apart, as a person types them, unless a key says its own gap. */
function readAll(keys: Key[]): KeyAction[] {
  const read = billingKeys()
  let at = 10_000
  return keys.map(({ gap = 1000, ...press }) => read({ ...press, at: (at += gap) }))
}

/** After a pause, the keys of a text each `gap` ms after the one before, then Enter as fast. */
const typing = (text: string, gap: number, more: Partial<Key> = {}): Key[] =>
  [...text, 'Enter'].map((name, index) => key(name, { gap: index === 0 ? 1000 : gap, ...more }))

describe('billingKeys', () => {
  it.each<[string, Key[], KeyAction]>([
    [
      'a code typed with no field focused, then Enter',
      [...'8901', 'Enter'].map((k) => key(k)),
      { kind: 'scan', code: '8901', burst: false },
    ],
    ['Enter alone', [key('Enter')], { kind: 'none' }],
    [
      'a shortcut held with Ctrl is no typing',
      [key('7'), key('v', { withModifier: true }), key('Enter')],
      { kind: 'scan', code: '7', burst: false },
    ],
    [
      'typing into a field starts the code afresh',
      [key('1'), key('2', { inField: true }), key('3'), key('Enter')],
      { kind: 'scan', code: '3', burst: false },
    ],
    ['Escape drops what was typed', [key('1'), key('Escape'), key('Enter')], { kind: 'none' }],
    [
      'F8 in a field still opens the customers',
      [key('F8', { inField: true })],
      { kind: 'customer' },
    ],
  ])('%s', (_case, presses, last) => {
    expect(readAll(presses).at(-1)).toEqual(last)
  })

  describe('a burst of fast keys ended by Enter is a scan, even in a field', () => {
    it.each<[string, Key[], KeyAction]>([
      [
        'thirteen digits 8 ms apart into a number field',
        typing('8901234500095', 8, { inField: true }),
        { kind: 'scan', code: '8901234500095', burst: true },
      ],
      [
        'six keys each exactly 50 ms after the last',
        typing('123456', 50, { inField: true }),
        { kind: 'scan', code: '123456', burst: true },
      ],
      [
        'a scanner sending Shift for capitals',
        [...'AB', ...'1234']
          .flatMap((k) =>
            k === 'A' || k === 'B'
              ? [key('Shift', { gap: 3, inField: true }), key(k, { gap: 3, inField: true })]
              : [key(k, { gap: 3, inField: true })],
          )
          .concat(key('Enter', { gap: 3, inField: true })),
        { kind: 'scan', code: 'AB1234', burst: true },
      ],
      [
        'a burst after slow typing in the same field takes only the burst',
        [key('5', { inField: true }), ...typing('8901234500095', 5, { inField: true })],
        { kind: 'scan', code: '8901234500095', burst: true },
      ],
      [
        'a burst with no field focused after a stray key',
        [key('x'), ...typing('8901234500095', 5)],
        { kind: 'scan', code: '8901234500095', burst: true, whole: 'x8901234500095' },
      ],
      [
        'a scan with no field focused whose first keys came late',
        [
          ...typing('890', 5).slice(0, -1),
          ...typing('1234500095', 5).map((k, i) => (i === 0 ? { ...k, gap: 120 } : k)),
        ],
        { kind: 'scan', code: '1234500095', burst: true, whole: '8901234500095' },
      ],
    ])('%s', (_case, presses, last) => {
      expect(readAll(presses).at(-1)).toEqual(last)
    })

    it.each<[string, Key[]]>([
      ['a person typing 500 in a field', typing('500', 180, { inField: true })],
      ['a fast typist: six keys 51 ms apart', typing('123456', 51, { inField: true })],
      ['five fast keys: too short for a barcode', typing('12345', 5, { inField: true })],
      [
        'a fast run whose Enter comes late',
        [
          ...typing('8901234500095', 5, { inField: true }).slice(0, -1),
          key('Enter', { inField: true, gap: 300 }),
        ],
      ],
      [
        'a fast run broken by Backspace',
        [
          ...typing('890', 5, { inField: true }).slice(0, -1),
          key('Backspace', { gap: 5, inField: true }),
          ...typing('123', 5, { inField: true }),
        ],
      ],
    ])('%s is typing, not a scan', (_case, presses) => {
      expect(readAll(presses).at(-1)).toEqual({ kind: 'none' })
    })
  })

  it('marks the first key of each fast run, where the field value is to be kept from', () => {
    const starts = readAll([
      key('5', { inField: true }),
      ...typing('890', 5, { inField: true }).slice(0, -1),
      key('1', { inField: true, gap: 200 }),
    ]).map((action) => action.kind === 'typed' && action.startsRun)
    expect(starts).toEqual([true, true, false, false, true])
  })
})
