import { describe, expect, it } from 'vitest'
import { localFaultMessage } from '../localFault'

describe('localFaultMessage', () => {
  it.each([
    [
      'a data folder that cannot be opened, without its path',
      'cannot open /tmp/x/tillora-pos.db: SQLite error 14: unable to open database file',
      "The till's data folder cannot be opened or written. Check that it exists and that the till may write to it.",
    ],
    [
      'a full disk',
      'SQLite error 13: database or disk is full',
      "The till's disk is full. Free some space on it, then try again.",
    ],
    // A database opened on a full disk cannot grow its shared-memory file.
    [
      'a disk too full to open the database',
      'cannot open /tmp/x/tillora-pos.db: SQLite error 4874: disk I/O error',
      "The till's disk is full. Free some space on it, then try again.",
    ],
    // Extended codes carry the primary one in their low byte: 778 is a failed write, 1032 a
    // database made read-only under the till.
    [
      'an extended write error inside a batch',
      'statement 3: SQLite error 778: disk I/O error',
      "The till's disk could not be read or written: it may be full or failing. Free some space on it, then try again.",
    ],
    [
      'a read-only database',
      'SQLite error 1032: attempt to write a readonly database',
      "The till's data folder cannot be written. Check that the till may write to it.",
    ],
    [
      'a damaged file',
      'SQLite error 26: file is not a database',
      "The till's database file is damaged. Keep the file and call for support.",
    ],
  ])('says %s in plain words', (_case, text, shown) => {
    expect(localFaultMessage(new Error(text))).toBe(shown)
  })

  it.each([
    [
      'an SQLite fault with no meaning for the cashier',
      new Error('SQLite error 1: no such table: x'),
    ],
    ['a server failure', new Error('Network Error')],
    ['a thrown text', 'database is locked'],
  ])('keeps the text of %s', (_case, error) => {
    expect(localFaultMessage(error)).toBe(error instanceof Error ? error.message : error)
  })
})
