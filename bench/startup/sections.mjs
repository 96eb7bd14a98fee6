// The "Start-up" and "Memory" sections of bench/RESULTS.md from the start-up bench's figures.

import { median, percentile } from '../common/results.mjs'

const ms = (value) => (Number.isFinite(value) ? value.toFixed(0) : '')
const mb = (value) => value.toFixed(0)
const today = () => new Date().toISOString().slice(0, 10)

function figureRow(label, values, target) {
  const m = median(values)
  const met = target === undefined ? '' : m < target ? 'yes' : 'no'
  const goal = target === undefined ? '' : `< ${target} ms`
  return `| ${label} | ${ms(m)} | ${ms(percentile(values, 0.95))} | ${goal} | ${met} |`
}

export function startupSection(runs, serve, { machine, load, rounds }) {
  const lines = [
    '## Start-up',
    '',
    `${today()}, ${machine}, load average ${load.startup.toFixed(1)} at the start of the window runs and ` +
      `${load.serve.toFixed(1)} at the start of the serve runs. \`node bench/startup/run.mjs\`, all from one run; ` +
      'what each figure is: bench/startup/README.md.',
    '',
    `Window: \`tillora-pos --automation\` started by WebKitWebDriver under Xvfb, a stored session and 10,000 products in its database; ${rounds} starts per row. ` +
      'Times from the process start (/proc, to 10 ms) to the frame the page painted; CPU time is user and system time of the till and its web processes together, which a loaded machine stretches less than the wall clock. "hq reachable": the dashboard downloads and stores the catalogue again in the background as it opens online; "unreachable": those downloads fail at once.',
    '',
    '| Window, from process start | hq | Median ms | p95 ms | Target | Met |',
    '| --- | --- | ---: | ---: | --- | --- |',
  ]
  for (const hq of ['reachable', 'unreachable']) {
    const counts = runs.find((r) => r.hq === hq && r.then === 'counts').samples
    const billing = runs.find((r) => r.hq === hq && r.then === 'billing').samples
    const both = [...counts, ...billing]
    const row = (label, values, target) => lines.push(figureRow(`${label} | ${hq}`, values, target))
    row(
      "page's navigation started (host and web process up)",
      both.map((s) => s.toPage),
    )
    row(
      'dashboard usable (its 12 cards painted)',
      both.map((s) => s.toDashboard),
      1000,
    )
    row(
      'CPU time the till had used by then (its processes, ms)',
      both.map((s) => s.cpuAtDashboard),
    )
    row(
      'dashboard counts shown ("Sync Product" reads 10000)',
      counts.map((s) => s.toCounts),
    )
    row(
      '"Point of Sale" clicked by the bench',
      billing.map((s) => s.toClick),
    )
    row(
      'billing grid painted (`.product-card`)',
      billing.map((s) => s.toGrid),
      1500,
    )
    row(
      'of which click → grid painted',
      billing.map((s) => s.clickToGrid),
    )
    row(
      'CPU time the till had used by the grid painted (ms)',
      billing.map((s) => s.cpuAtGrid),
    )
  }
  if (serve.length === 0) return `${lines.join('\n')}\n`
  lines.push(
    '',
    `Serve mode: \`tillora-pos --serve\`, Debian's Chromium (headless), a fresh browser context per round (${serve[0].rounds} rounds), no session stored. From \`page.goto\` to the "Sign In to POS" button visible; the page's own clock splits it. The floor row is the same measurement in the same browser of a page holding only that button, served from loopback: what the browser and the measurement cost by themselves.`,
    '',
    '| Serve mode, page asked → login screen | Median ms | p95 ms | document received | scripts received | first contentful paint | Target | Met |',
    '| --- | ---: | ---: | ---: | ---: | ---: | --- | --- |',
  )
  for (const r of serve) {
    lines.push(
      `| ${r.name} | ${ms(r.total.median)} | ${ms(r.total.p95)} | ${ms(r.document.median)} | ${ms(r.scripts.median)} | ` +
        (r.floor
          ? `${ms(r.firstPaint.median)} | | |`
          : `${ms(r.firstPaint.median)} | < 300 ms | ${r.total.median < 300 ? 'yes' : 'no'} |`),
    )
  }
  return `${lines.join('\n')}\n`
}

// Which part of the till each process is.
const roles = {
  'tillora-pos': 'host (tillora-pos)',
  WebKitWebProcess: 'web process (WebKitWebProcess)',
  WebKitNetworkProcess: 'network process (WebKitNetworkProcess)',
}
const memoryTarget = 400

export function memorySection(runs, products, { machine, load, memorySeconds }) {
  const lines = [
    '## Memory',
    '',
    `${today()}, ${machine}, load average ${load.memory.toFixed(1)} at the start. \`node bench/startup/run.mjs\` (\`TILLORA_BENCH_ONLY=memory\` for this section alone).`,
    `The window (as under Start-up) signed in with ${products.toLocaleString('en-US')} products stored: one sample on the dashboard once its counts are shown, then on the billing screen opened from the dashboard, ` +
      `each process sampled every 250 ms for ${memorySeconds} s from the grid's first paint; "billing" is the last of those samples. ` +
      'RSS: VmRSS of /proc/<pid>/status, every page the process maps, so the shared libraries (libwebkit2gtk, JavaScriptCore, GTK, …) that the host and the web process both map count in full in each. ' +
      'PSS: Pss of smaps_rollup, each shared page split among the processes that map it, so the PSS of the processes adds up to what the till holds. ' +
      `Target: the till under ${memoryTarget} MB on the billing screen, judged on the PSS sum; the RSS sum is shown beside it. ` +
      "A process outside the till that maps the same libraries (another WebKit window on the machine) takes part of their pages' share, so PSS is lowest on a busy machine.",
    '',
    '| hq | Process | RSS dashboard MB | RSS billing MB | RSS billing, peak MB | PSS dashboard MB | PSS billing MB | PSS billing, peak MB |',
    '| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: |',
  ]
  const sum = (samples, field) => samples.reduce((total, each) => total + each[field], 0)
  const verdicts = []
  for (const run of runs) {
    for (const each of run.last) {
      const peak = run.peak[each.name]
      const before = run.dashboard.find((d) => d.name === each.name)
      const dashboard = (field) => (before ? mb(before[field]) : '')
      lines.push(
        `| ${run.hq} | ${roles[each.name] ?? each.name} | ${dashboard('rssMb')} | ${mb(each.rssMb)} | ${mb(peak.rssMb)} | ` +
          `${dashboard('pssMb')} | ${mb(each.pssMb)} | ${mb(peak.pssMb)} |`,
      )
    }
    const pss = sum(run.last, 'pssMb')
    lines.push(
      `| ${run.hq} | **the till (sum)** | ${mb(sum(run.dashboard, 'rssMb'))} | ${mb(sum(run.last, 'rssMb'))} | | ` +
        `${mb(sum(run.dashboard, 'pssMb'))} | **${mb(pss)}** | |`,
    )
    verdicts.push(`hq ${run.hq}: ${mb(pss)} MB, ${pss < memoryTarget ? 'met' : 'not met'}`)
  }
  lines.push(
    '',
    `Met (PSS sum on the billing screen < ${memoryTarget} MB): ${verdicts.join('; ')}.`,
  )
  return `${lines.join('\n')}\n`
}
