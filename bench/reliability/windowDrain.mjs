// Queued sales draining to hq in the till's real window (WebKitGTK, started by WebKitWebDriver;
// needs a display): the queue is written through the window's own bridge while hq is out of
// reach, then the till starts again with hq up and its dashboard's upload run sends them all.
// Writes the "## 10,000 queued sales drain to hq, in the window" section of bench/RESULTS.md.
//
//   node bench/reliability/windowDrain.mjs [BUILD_DIR] [SALES]   (xvfb-run will do)

import { mkdtemp, rm } from 'node:fs/promises'
import { cpus, loadavg, tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { setTimeout as sleep } from 'node:timers/promises'
import { fileURLToPath } from 'node:url'
import { createServer } from 'vite'
import { need, startHq } from '../common/hq.mjs'
import { waitFor } from '../common/page.mjs'
import { median, writeSection } from '../common/results.mjs'
import { countsShown, dashboardShown } from '../startup/page.mjs'
import { prepareTill } from '../startup/window.mjs'
import { inWindow } from '../store/window.mjs'

const repoRoot = fileURLToPath(new URL('../..', import.meta.url))
const buildDir = resolve(repoRoot, process.argv[2] ?? 'build')
const sales = Number(process.argv[3] ?? 10_000)
const resultsFile = join(repoRoot, 'bench', 'RESULTS.md')
const heading = '## 10,000 queued sales drain to hq, in the window'
const products = 100
// Inserted in groups, as checkout's own batches are: no single command carries the whole queue.
const queueGroup = 1_000
const pollMs = 500
const drainLimitMs = 15 * 60_000
// Nothing listens here: while the queue is written, the till meets a refused connection.
const unreachable = 'http://127.0.0.1:9'
const elementKey = 'element-6066-11e4-a52e-4f735466cecf'

if (!process.env.DISPLAY)
  throw new Error('the window drain needs a display (run it under xvfb-run)')
// No session bus: the token stays in the data folder's file, as in the other window benches.
process.env.DBUS_SESSION_BUS_ADDRESS = 'unix:path=/nonexistent/tillora-bench-bus'

// The trials' own queue, tally and hq controls are TypeScript shared with the till; Vite loads them.
const vite = await createServer({
  root: repoRoot,
  configFile: false,
  logLevel: 'warn',
  appType: 'custom',
  server: { middlewareMode: true, hmr: false },
})
const [queue, ledger, fixtures, results] = await Promise.all(
  [
    '/bench/reliability/queue.ts',
    '/bench/reliability/ledger.ts',
    '/e2e/fixtures/hq.ts',
    '/bench/reliability/results.ts',
  ].map((path) => vite.ssrLoadModule(path)),
)
await vite.close()

// The host's commands as the interface calls them, from inside the window's page.
const windowBridge = (execute) => ({
  invoke: (command, args) =>
    execute('return window.__TILLORA__.invoke(arguments[0], arguments[1])', [command, args ?? {}]),
})

// `watchPage` keeps the longest gap between two animation frames and how long each save to hq
// took as the page's resource timing sees it; `armClick` arms a probe for one click on "Sync
// Orders": the click's time and the first frame after its toast is in the document.
const watchPage = `
  const frames = (window.__frames = { last: performance.now(), longest: 0 })
  const tick = (now) => {
    frames.longest = Math.max(frames.longest, now - frames.last)
    frames.last = now
    requestAnimationFrame(tick)
  }
  requestAnimationFrame(tick)
  const saves = (window.__saves = [])
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries())
      if (entry.name.endsWith('/pos/save')) saves.push([entry.startTime, entry.duration])
  }).observe({ type: 'resource', buffered: true })`
const toastShown = `
  return [...document.querySelectorAll('[role="status"]')]
    .some((e) => e.textContent.trim() === 'Orders synced!')`
const armClick = `
  const probe = (window.__tilloraDrain = { click: null, toast: null })
  const shown = () => [...document.querySelectorAll('[role="status"]')]
    .some((e) => e.textContent.trim() === 'Orders synced!')
  document.addEventListener('click', (event) => { probe.click = event.timeStamp }, { capture: true, once: true })
  const observer = new MutationObserver(() => {
    if (!shown()) return
    observer.disconnect()
    requestAnimationFrame(() => { probe.toast = performance.now() })
  })
  observer.observe(document.body, { childList: true, subtree: true, characterData: true })`
const probed = 'return window.__tilloraDrain ?? null'
// After the drain: `count` writes like a sale's mark (one row of the queue set uploaded, a commit
// of its own), each awaited before the next as the upload run does, timed in the page.
const markLike = `
  const [db, id, count] = arguments
  const query = 'UPDATE pending_sales SET synced = 1 WHERE id = ?'
  const times = []
  return (async () => {
    for (let n = 0; n < count; n++) {
      const start = performance.now()
      await window.__TILLORA__.invoke('sql.execute', { db, query, values: [id] })
      times.push(performance.now() - start)
    }
    return times
  })()`
const markProbes = 200

async function writeQueue(binary, till, refs) {
  await inWindow(
    binary,
    till,
    async (execute) => {
      await execute(dashboardShown, [60])
      await execute(countsShown, [String(products), 60])
      // The dashboard's own upload run meets an empty queue; let it end before the queue fills.
      await sleep(2_000)
      const bridge = windowBridge(execute)
      const db = await queue.openDatabase(bridge)
      for (let at = 0; at < refs.length; at += queueGroup) {
        await queue.queueSales(bridge, db, refs.slice(at, at + queueGroup))
      }
      const rows = await queue.localSales(bridge, db)
      const waiting = rows.filter((row) => row.synced === 0 && row.sync_failed === 0).length
      if (waiting !== refs.length)
        throw new Error(`${waiting} of ${refs.length} sales are queued untouched`)
    },
    ['--server', unreachable],
  )
}

async function drain(binary, till, hqUrl, refs) {
  const hq = new fixtures.Hq(hqUrl, null)
  return inWindow(
    binary,
    till,
    async (execute, command) => {
      const shown = await execute(dashboardShown, [60])
      await execute(watchPage)
      const bridge = windowBridge(execute)
      const db = await queue.openDatabase(bridge)
      const clicks = []
      let lastClick = 0
      let left = refs.length
      let longestLook = 0
      const limit = Date.now() + drainLimitMs
      for (;;) {
        const lookStart = Date.now()
        left = await queue.unsyncedCount(bridge, db)
        if (left === 0) break
        if (Date.now() > limit) throw new Error(`${left} sales still queued after 15 minutes`)
        const probe = await execute(probed)
        if (probe?.toast != null) clicks.push(probe.toast - probe.click)
        if (probe?.toast != null) await execute('window.__tilloraDrain = null')
        // One click at a time, a second apart, once the last toast has cleared itself.
        const idle = (probe === null || probe.toast != null) && !(await execute(toastShown))
        if (idle && Date.now() - lastClick >= 1_000) {
          const card = await execute(waitFor, ['button.card .title', 'Sync Orders', 10])
          await execute(armClick)
          await command('POST', `/element/${card[elementKey]}/click`, {})
          lastClick = Date.now()
        }
        longestLook = Math.max(longestLook, Date.now() - lookStart)
        await sleep(pollMs)
      }
      const emptyAt = Date.now()
      const longestFrame = await execute('return window.__frames.longest')
      const saves = await execute('return window.__saves')
      const rows = await queue.localSales(bridge, db)
      const tally = ledger.tally(refs, rows, await hq.orders())
      const gaps = saves.slice(1).map(([start], n) => start - saves[n][0])
      const timing = {
        saves: saves.length,
        firstSaveAt: saves.length ? saves[0][0] : NaN,
        saveMs: saves.length ? median(saves.map(([, duration]) => duration)) : NaN,
        cycleMs: gaps.length ? median(gaps) : NaN,
        lastSaveEnd: saves.length ? saves.at(-1)[0] + saves.at(-1)[1] : NaN,
      }
      timing.markMs = median(await execute(markLike, [db, rows[0].id, markProbes]))
      // The run ends with the last sale's mark, right after its save is answered; the watcher's
      // own look may come long after that.
      const drainedMs = timing.lastSaveEnd + timing.markMs
      const seenEmptyMs = emptyAt - shown.origin
      return { drainedMs, seenEmptyMs, longestLook, clicks, longestFrame, timing, tally }
    },
    ['--server', hqUrl],
  )
}

function section(figures, setting) {
  const { drainedMs, seenEmptyMs, longestLook, clicks, longestFrame, timing, tally } = figures
  const ms = (value) => `${value.toFixed(0)} ms`
  const respond = clicks.length
    ? `${ms(Math.min(...clicks))} / ${ms(median(clicks))} / ${ms(Math.max(...clicks))} ` +
      `(min / median / max of ${clicks.length} clicks)`
    : 'no click was answered while the queue drained'
  return [
    heading,
    '',
    `Measured ${new Date().toISOString().slice(0, 10)} on ${setting.machine}, load average ` +
      `${setting.loadBefore.toFixed(1)} at the start and ${setting.loadAfter.toFixed(1)} at the ` +
      'end (`node bench/reliability/windowDrain.mjs`, run by `make bench`). The product itself: ' +
      "the till's WebKitGTK window under Xvfb, driven by WebKitWebDriver, with `tillora-hq " +
      "--seed demo --test-controls` on loopback. The queue is written through the window's own " +
      'bridge while hq is out of reach (the same rows and insert as the serve-mode trial), then ' +
      "the till starts again with hq up and its dashboard's upload run sends every queued sale. " +
      "Wall time: from the page's navigation start (`performance.timeOrigin`) to the last " +
      "sale's save answered (the page's resource timing) plus one mark, the run's last step. " +
      'Seen empty: when the bench, reading the queue through the bridge every ' +
      `${pollMs} ms and clicking "Sync Orders" between reads, first found no sale left unsent ` +
      `(its longest look took ${(longestLook / 1000).toFixed(1)} s). ` +
      "Lost and doubled as in the reliability trials: the till's `pending_sales` against hq's " +
      '`GET /__test__/orders`. Target: under 60 s, none lost, none doubled.',
    '',
    ...results.table(
      [
        'Sales',
        'Wall time',
        'Per sale',
        'Seen empty',
        'Uploaded once',
        'Lost',
        'Doubled',
        'Wrong number',
      ],
      [
        [
          tally.sales,
          `${(drainedMs / 1000).toFixed(1)} s`,
          `${(drainedMs / tally.sales).toFixed(2)} ms`,
          `${(seenEmptyMs / 1000).toFixed(1)} s`,
          tally.uploaded,
          tally.lost,
          tally.doubled,
          tally.wrongNumber,
        ],
      ],
    ),
    '',
    `While it drains, "Sync Orders" card → its "Orders synced!" toast painted (the click event ` +
      `to the first frame with the toast): ${respond}; longest gap between two animation frames ` +
      `of the page ${ms(longestFrame)}.`,
    '',
    `Where the time goes (the page's resource timing of ${timing.saves} saves): the first save ` +
      `starts ${(timing.firstSaveAt / 1000).toFixed(1)} s after navigation start (start-up, the ` +
      `dashboard, reading the queue) and the last one ends at ` +
      `${(timing.lastSaveEnd / 1000).toFixed(1)} s: ` +
      `${((timing.lastSaveEnd - timing.firstSaveAt) / timing.saves).toFixed(1)} ms a sale on ` +
      `average, ${timing.cycleMs.toFixed(1)} ms the median from one save's start to the next, of which the save to hq, request start to response ` +
      `end, is ${timing.saveMs.toFixed(1)} ms; the rest is the mark through the bridge and the ` +
      `page's own code between the two. After the drain, a write like the mark (one queued row ` +
      `set uploaded, its own commit) took ${timing.markMs < 1 ? 'under 1 ms' : `${timing.markMs.toFixed(2)} ms`} through the window's ` +
      `bridge (median of ${markProbes}, one after another, timed in the page). The page's clock ` +
      'is rounded to whole milliseconds in this engine.',
    '',
    // 60 s for 10,000 sales: 6 ms a sale, whatever the size of the run.
    drainedMs / tally.sales < 6 && tally.lost === 0 && tally.doubled === 0
      ? 'Met: under 6 ms a sale (60 s for 10,000), none lost, none doubled.'
      : `Not met: ${(drainedMs / tally.sales).toFixed(2)} ms a sale against 6 ms (60 s for ` +
        `10,000), ${tally.lost} lost, ${tally.doubled} doubled.`,
  ].join('\n')
}

const binary = need(join(buildDir, 'bin', 'tillora-pos'), 'the till')
const work = await mkdtemp(join(tmpdir(), 'tillora-window-drain-'))
try {
  const hqArgs = ['--seed', 'demo', '--products', `${products}`, '--test-controls']
  const { hq, url, exited } = await startHq(join(buildDir, 'bin', 'tillora-hq'), [
    ...hqArgs,
    ...['--data', join(work, 'hq.db')],
  ])
  try {
    const till = join(work, 'till')
    const refs = queue.saleRefs('w', sales)
    await prepareTill(binary, till, url, products)
    await writeQueue(binary, till, refs)
    const machine = `${cpus().length} cores (${cpus()[0]?.model ?? 'unknown'})`
    const loadBefore = loadavg()[0]
    const figures = await drain(binary, till, url, refs)
    const loadAfter = loadavg()[0]
    process.stderr.write(`window drain: ${JSON.stringify(figures)}\n`)
    const text = section(figures, { machine, loadBefore, loadAfter })
    // A smaller trial run is printed only: the section is the figure for 10,000.
    if (sales === 10_000) await writeSection(resultsFile, heading, text)
    else process.stdout.write(`${text}\n`)
  } finally {
    hq.kill()
    await exited
  }
} finally {
  await rm(work, { recursive: true, force: true })
}
