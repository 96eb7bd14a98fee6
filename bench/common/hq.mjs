// The Node benchmark drivers' back-office server: `tillora-hq` on a free loopback port.

import { spawn } from 'node:child_process'
import { existsSync } from 'node:fs'

export function need(path, what) {
  if (!existsSync(path)) throw new Error(`${what} is missing at ${path}; run make build first`)
  return path
}

// Starts `binary` with `args` (a port of its own is added) and resolves with its address once it
// listens; `exited` resolves when it ends.
export async function startHq(binary, args) {
  const hq = spawn(need(binary, 'tillora-hq'), ['--port', '0', ...args], {
    stdio: ['ignore', 'pipe', 'pipe'],
  })
  const url = await new Promise((done, fail) => {
    let output = ''
    const read = (chunk) => {
      output += chunk
      const found = /tillora-hq listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(output)
      if (found) done(found[1])
    }
    hq.stdout.on('data', read)
    hq.stderr.on('data', read)
    hq.once('exit', (code) => fail(new Error(`tillora-hq ended (${code}):\n${output}`)))
  })
  const exited = new Promise((done) => hq.once('exit', done))
  return { hq, url, exited }
}
