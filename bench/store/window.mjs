// The store benchmark's page script in the till's real window: WebKitWebDriver starts
// `tillora-pos --automation` (WebKitGTK; needs a display, Xvfb will do) and the script runs in the
// interface's own page, through the window's command bridge. WebDriver's HTTP protocol is spoken
// directly.

import { spawn } from 'node:child_process'
import { createServer } from 'node:net'

const freePort = () =>
  new Promise((done, fail) => {
    const probe = createServer()
    probe.once('error', fail)
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address()
      probe.close(() => done(port))
    })
  })

async function driverCall(base, method, path, body) {
  const reply = await fetch(`${base}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  const answer = await reply.json()
  if (!reply.ok) throw new Error(`WebDriver ${path}: ${JSON.stringify(answer.value)}`)
  return answer.value
}

async function until(what, check, seconds) {
  const deadline = Date.now() + seconds * 1000
  for (;;) {
    try {
      if (await check()) return
    } catch {
      // not up yet
    }
    if (Date.now() > deadline) throw new Error(`${what} within ${seconds} s`)
    await new Promise((done) => setTimeout(done, 100))
  }
}

// Runs `body` (a function of `execute(script, args)` and `command(method, path, body)`, a
// WebDriver command of the session) against a fresh window of the till; `args` go to the till too,
// and `env` into its environment.
export async function inWindow(binary, dataDir, body, args = [], env = {}) {
  const port = await freePort()
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    stdio: 'ignore',
    env: { ...process.env, ...env },
  })
  const base = `http://127.0.0.1:${port}`
  let session
  try {
    await until(
      'WebKitWebDriver ready',
      async () => (await driverCall(base, 'GET', '/status')).ready,
      60,
    )
    session = await driverCall(base, 'POST', '/session', {
      capabilities: {
        alwaysMatch: {
          timeouts: { script: 900_000 },
          'webkitgtk:browserOptions': {
            binary,
            args: ['--automation', '--data-dir', dataDir, ...args],
          },
        },
      },
    })
    const command = (method, path, content) =>
      driverCall(base, method, `/session/${session.sessionId}${path}`, content)
    const execute = (script, values = []) =>
      command('POST', '/execute/sync', { script, args: values })
    await until(
      "the window's page loaded",
      () => execute("return document.readyState === 'complete' && !!window.__TILLORA__"),
      60,
    )
    return await body(execute, command)
  } finally {
    if (session) await driverCall(base, 'DELETE', `/session/${session.sessionId}`).catch(() => {})
    driver.kill()
  }
}
