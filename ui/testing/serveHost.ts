import { spawn, type ChildProcess } from 'node:child_process'
import { existsSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

// Global set-up of the host tests: the real till in serve mode on a free loopback port, over a
// fresh data folder, reached by the tests through TILLORA_SERVE_URL: the whole address the till
// printed, whose token each test file's transport exchanges for a session as a browser does.

const repoRoot = fileURLToPath(new URL('../..', import.meta.url))
const servingLine = /Tillora POS serving at (http:\/\/127\.0\.0\.1:\d+\/\S*)\n/
// Generous: a cold start on a busy two-core machine.
const startLimitMs = 60_000

function hostBinary(): string {
  const buildDir = process.env.TILLORA_BUILD_DIR ?? 'build'
  const binary = resolve(repoRoot, buildDir, 'bin', 'tillora-pos')
  if (!existsSync(binary)) {
    throw new Error(
      `The host tests need the till's binary, and ${binary} does not exist. ` +
        'Build it first (make build), or point TILLORA_BUILD_DIR at a build folder that has it.',
    )
  }
  return binary
}

function servingAddress(host: ChildProcess): Promise<string> {
  return new Promise((resolveAddress, reject) => {
    let output = ''
    const timer = setTimeout(() => {
      reject(new Error(`tillora-pos --serve did not announce its address; it wrote:\n${output}`))
    }, startLimitMs)
    const read = (chunk: Buffer): void => {
      output += chunk.toString()
      const found = servingLine.exec(output)
      if (found?.[1]) {
        clearTimeout(timer)
        resolveAddress(found[1])
      }
    }
    host.stdout?.on('data', read)
    host.stderr?.on('data', read)
    host.once('exit', (code, signal) => {
      clearTimeout(timer)
      reject(new Error(`tillora-pos --serve ended (${code ?? signal}) before serving:\n${output}`))
    })
  })
}

export default async function setup(): Promise<() => Promise<void>> {
  const binary = hostBinary()
  const dataDir = await mkdtemp(join(tmpdir(), 'tillora-host-tests-'))
  const host = spawn(binary, ['--serve', '--port', '0', '--data-dir', dataDir], {
    stdio: ['ignore', 'pipe', 'pipe'],
  })
  const exited = new Promise((done) => host.once('exit', done))
  try {
    process.env.TILLORA_SERVE_URL = await servingAddress(host)
  } catch (error) {
    host.kill()
    await rm(dataDir, { recursive: true, force: true })
    throw error
  }
  return async () => {
    host.kill()
    await exited
    await rm(dataDir, { recursive: true, force: true })
  }
}
