// Scripts the benches run in a page of the window through WebDriver's execute/async.

// Resolves with the element (a WebDriver reference) that matches `selector` and, unless null,
// has `text` as its text.
export const waitFor = `
  const [selector, text, seconds] = arguments
  const found = () => [...document.querySelectorAll(selector)]
    .find((e) => text === null || e.textContent.trim() === text)
  return new Promise((done, fail) => {
    const deadline = Date.now() + seconds * 1000
    const look = () => {
      const element = found()
      if (element) done(element)
      else if (Date.now() > deadline) fail(new Error('no ' + selector + ' ' + (text ?? '')))
      else setTimeout(look, 20)
    }
    look()
  })`

// Resolves with the milliseconds a probe armed in the page (\`window.__tilloraProbe\`) measured,
// once it has: from its event to the animation frame that painted the change it waited for.
export const probeMeasured = `
  return new Promise((done, fail) => {
    const deadline = Date.now() + 60000
    const look = () => {
      const ms = window.__tilloraProbe.ms
      if (ms !== null) done(ms)
      else if (Date.now() > deadline) fail(new Error('nothing painted within 60 s'))
      else setTimeout(look, 20)
    }
    look()
  })`

// WebDriver's key for an element reference in an answer.
const elementKey = 'element-6066-11e4-a52e-4f735466cecf'

// hq's demo cashier (`tillora-hq --seed demo`).
export const demoCashier = { email: 'cashier@tillora.test', password: 'tillora-demo' }

/**
 * The page of the window as a cashier works it, over WebDriver's `execute` and raw `command`:
 * waiting for an element, clicking it, typing into it, going to a path of the till, signing in.
 */
export function drivenPage(execute, command) {
  const element = async (selector, text = null, seconds = 30) =>
    (await execute(waitFor, [selector, text, seconds]))[elementKey]
  const click = async (selector, text) =>
    command('POST', `/element/${await element(selector, text)}/click`, {})
  const type = async (selector, text) =>
    command('POST', `/element/${await element(selector)}/value`, { text })
  // The window's own scheme has no origin for URL to give; the page's address is the base.
  let home
  const open = async (path) => {
    home ??= await command('GET', '/url')
    await command('POST', '/url', { url: new URL(path, home).href })
    await execute(waitFor, ['#tillora-pos', null, 60])
  }
  const signIn = async (cashier = demoCashier) => {
    await type('input[placeholder="cashier@example.com"]', cashier.email)
    await type('input[placeholder="Enter your password"]', cashier.password)
    await click('button', 'Sign In to POS')
  }
  return { element, click, type, open, signIn }
}
