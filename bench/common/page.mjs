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
