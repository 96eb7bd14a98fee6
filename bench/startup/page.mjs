// Scripts the start-up benchmark runs in the till's page through WebDriver. Times are the page's
// own clock (`performance.now()`, ms since `performance.timeOrigin`); a painted state is timed in
// the first animation frame after it is in the document.

// Resolves once the dashboard's twelve cards are in the document, with the page's first
// contentful paint (null where the engine does not report it), the first frame seen by the
// bench with the cards, and whether they were there at the first look already (then that frame
// is later than their first paint).
export const dashboardShown = `
  const [seconds] = arguments
  const atFirstLook = document.querySelectorAll('button.card').length === 12
  return new Promise((done, fail) => {
    const deadline = Date.now() + seconds * 1000
    const look = () => {
      if (document.querySelectorAll('button.card').length === 12) {
        requestAnimationFrame(() => {
          const paint = performance.getEntriesByName('first-contentful-paint')[0]
          done({
            origin: performance.timeOrigin,
            firstPaint: paint ? paint.startTime : null,
            seen: performance.now(),
            atFirstLook,
          })
        })
      } else if (Date.now() > deadline) fail(new Error('no dashboard within ' + seconds + ' s'))
      else setTimeout(look, 5)
    }
    look()
  })`

// Resolves with the frame in which the "Sync Product" card's badge first reads `count`.
export const countsShown = `
  const [count, seconds] = arguments
  const badge = () => [...document.querySelectorAll('button.card')]
    .find((card) => card.querySelector('.title')?.textContent.trim() === 'Sync Product')
    ?.querySelector('.badge')?.textContent.trim()
  return new Promise((done, fail) => {
    const deadline = Date.now() + seconds * 1000
    const look = () => {
      if (badge() === count) requestAnimationFrame(() => done(performance.now()))
      else if (Date.now() > deadline) fail(new Error('the product count did not reach ' + count))
      else setTimeout(look, 5)
    }
    look()
  })`

// Arms the billing screen's probe: the next click's time, and the frame that first paints a
// product card.
export const armGrid = `
  const probe = (window.__tilloraStartup = { click: null, grid: null })
  document.addEventListener('click', (event) => { probe.click = event.timeStamp }, { capture: true, once: true })
  const observer = new MutationObserver(() => {
    if (!document.querySelector('.product-card')) return
    observer.disconnect()
    requestAnimationFrame(() => { probe.grid = performance.now() })
  })
  observer.observe(document.body, { childList: true, subtree: true })`

export const gridPainted = `
  const [seconds] = arguments
  return new Promise((done, fail) => {
    const deadline = Date.now() + seconds * 1000
    const look = () => {
      const probe = window.__tilloraStartup
      if (probe.grid !== null) done(probe)
      else if (Date.now() > deadline) fail(new Error('no product card within ' + seconds + ' s'))
      else setTimeout(look, 5)
    }
    look()
  })`
