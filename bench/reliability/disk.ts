import { spawnSync } from 'node:child_process'
import { openSync, writeSync, closeSync, rmSync } from 'node:fs'
import { join } from 'node:path'

// The data folder's disk, made small, full or read-only. Mounting needs root; without it the
// trials that need a disk of their own say so instead of running.

export const canMount = () => process.getuid?.() === 0

function run(command: string, args: string[]): void {
  const done = spawnSync(command, args, { encoding: 'utf8' })
  if (done.status !== 0) throw new Error(`${command} ${args.join(' ')}: ${done.stderr.trim()}`)
}

/** A tmpfs of `megabytes` at `folder` (which must exist). */
export function mountSmallDisk(folder: string, megabytes: number): void {
  run('mount', ['-t', 'tmpfs', '-o', `size=${megabytes}m,mode=0700`, 'tmpfs', folder])
}

/** Makes the folder's mount read-only, or writable again. */
export function setReadOnly(folder: string, readOnly: boolean): void {
  run('mount', ['-o', `remount,${readOnly ? 'ro' : 'rw'}`, folder])
}

export function unmount(folder: string): void {
  run('umount', ['-l', folder])
}

const fillerName = 'filler.bin'

/** Writes a file beside the database until the disk has no room left. */
export function fillDisk(folder: string): void {
  const fd = openSync(join(folder, fillerName), 'w')
  const block = Buffer.alloc(64 * 1024, 1)
  try {
    for (;;) writeSync(fd, block)
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== 'ENOSPC') throw error
    // The last bytes too: a write smaller than a block may still fit.
    try {
      for (;;) writeSync(fd, block, 0, 512)
    } catch {
      // Full to the last block.
    }
  } finally {
    closeSync(fd)
  }
}

export function freeDisk(folder: string): void {
  rmSync(join(folder, fillerName), { force: true })
}
