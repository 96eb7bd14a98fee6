import { spawn } from 'node:child_process'
import { createWriteStream, mkdirSync } from 'node:fs'
import { dirname } from 'node:path'
import { announcedAddress } from '../../e2e/fixtures/processes'

/** A server process of a trial, which the trial may kill at any moment. */
export interface Running {
  /** The first group of the ready line, e.g. the address it serves. */
  address: string
  pid: number
  /** Sends the signal and waits until the process is gone. */
  kill(signal: NodeJS.Signals): Promise<void>
  alive(): boolean
  exited: Promise<void>
}

/** Starts a process, appends its output to `logFile`, and answers once `ready` matches it. */
export async function startProcess(options: {
  name: string
  binary: string
  args: string[]
  env?: NodeJS.ProcessEnv
  ready: RegExp
  logFile: string
}): Promise<Running> {
  mkdirSync(dirname(options.logFile), { recursive: true })
  const log = createWriteStream(options.logFile, { flags: 'a' })
  const child = spawn(options.binary, options.args, {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, ...options.env },
  })
  const exited = new Promise<void>((done) =>
    child.once('exit', () => {
      log.end()
      done()
    }),
  )
  child.stdout.pipe(log, { end: false })
  child.stderr.pipe(log, { end: false })
  const alive = () => child.exitCode === null && child.signalCode === null
  const kill = async (signal: NodeJS.Signals): Promise<void> => {
    if (alive()) child.kill(signal)
    await exited
  }
  try {
    const address = await announcedAddress(options.name, child, options.ready)
    return { address, pid: child.pid ?? 0, kill, alive, exited }
  } catch (error) {
    await kill('SIGKILL')
    throw error
  }
}

/** The output a process wrote before it ended, for a start that is meant to fail. */
export function runToEnd(
  binary: string,
  args: string[],
  env: NodeJS.ProcessEnv,
  limitMs: number,
): Promise<{ code: number | null; output: string; stillRunning: boolean }> {
  return new Promise((done) => {
    const child = spawn(binary, args, {
      stdio: ['ignore', 'pipe', 'pipe'],
      env: { ...process.env, ...env },
    })
    let output = ''
    child.stdout.on('data', (chunk: Buffer) => (output += chunk.toString()))
    child.stderr.on('data', (chunk: Buffer) => (output += chunk.toString()))
    const timer = setTimeout(() => child.kill('SIGKILL'), limitMs)
    child.once('exit', (code, signal) => {
      clearTimeout(timer)
      done({ code, output, stillRunning: signal === 'SIGKILL' })
    })
  })
}
