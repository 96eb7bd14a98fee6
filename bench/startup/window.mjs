// Start-up and memory of the till's real window (WebKitGTK, started by WebKitWebDriver; needs a
// display). See README.md for what each figure is.

import { setTimeout as sleep } from 'node:timers/promises'
import { inWindow } from '../store/window.mjs'
import { drivenPage } from '../common/page.mjs'
import { armGrid, countsShown, dashboardShown, gridPainted } from './page.mjs'
import { childrenOf, cpuTimeOf, findProcess, memoryOf, startedAt } from './processes.mjs'

const processTree = (pid) => [pid, ...childrenOf(pid).flatMap(processTree)]

// Signs the demo cashier in and waits until the dashboard's own product download has stored all
// `count` of hq's products: later runs of the folder start signed in with the catalogue stored.
export async function prepareTill(binary, dataDir, serverUrl, count) {
  await inWindow(
    binary,
    dataDir,
    async (execute, command) => {
      await drivenPage(execute, command).signIn()
      await execute(countsShown, [String(count), 600])
    },
    ['--server', serverUrl],
  )
}

// One start of the till on a prepared folder. `then` is 'counts' (wait for the dashboard's
// counts) or 'billing' (open the billing screen as soon as the dashboard is usable).
export async function startOnce(binary, dataDir, serverUrl, count, then) {
  return inWindow(
    binary,
    dataDir,
    async (execute, command) => {
      const pid = findProcess(binary, ['--data-dir', dataDir])
      if (pid === null) throw new Error('the till process was not found')
      const started = startedAt(pid)
      const shown = await execute(dashboardShown, [60])
      const cpu = () => processTree(pid).reduce((total, each) => total + cpuTimeOf(each), 0)
      const cpuAtDashboard = cpu()
      const at = (pageMs) => shown.origin + pageMs - started
      const figures = {
        toPage: shown.origin - started,
        toDashboard: at(shown.firstPaint ?? shown.seen),
        atFirstLook: shown.atFirstLook,
        cpuAtDashboard,
      }
      if (then === 'counts') {
        figures.toCounts = at(await execute(countsShown, [String(count), 120]))
      } else {
        await execute(armGrid)
        await drivenPage(execute, command).click('button.card .title', 'Point of Sale')
        const probe = await execute(gridPainted, [120])
        figures.toClick = at(probe.click)
        figures.toGrid = at(probe.grid)
        figures.clickToGrid = probe.grid - probe.click
        figures.cpuAtGrid = cpu()
      }
      return figures
    },
    ['--server', serverUrl],
  )
}

const sampleMemory = (pid) => processTree(pid).map((each) => ({ pid: each, ...memoryOf(each) }))

// Starts the till on a prepared folder; once the dashboard's counts are shown, takes one sample
// of the memory of the till and its web engine's processes, then opens the billing screen and
// samples them for `seconds` from the grid's first paint: the last sample and the peak.
export async function billingMemory(binary, dataDir, serverUrl, count, seconds) {
  return inWindow(
    binary,
    dataDir,
    async (execute, command) => {
      const pid = findProcess(binary, ['--data-dir', dataDir])
      await execute(dashboardShown, [60])
      await execute(countsShown, [String(count), 120])
      const dashboard = sampleMemory(pid)
      await execute(armGrid)
      await drivenPage(execute, command).click('button.card .title', 'Point of Sale')
      await execute(gridPainted, [120])
      const peak = new Map()
      let last = []
      for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(250)) {
        last = sampleMemory(pid)
        for (const { name, rssMb, pssMb } of last) {
          const before = peak.get(name) ?? { rssMb: 0, pssMb: 0 }
          peak.set(name, {
            rssMb: Math.max(before.rssMb, rssMb),
            pssMb: Math.max(before.pssMb, pssMb),
          })
        }
      }
      const cards = await execute("return document.querySelectorAll('.product-card').length")
      return { dashboard, last, peak: Object.fromEntries(peak), cards }
    },
    ['--server', serverUrl],
  )
}
