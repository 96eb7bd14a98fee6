import type { Page, Route } from '@playwright/test'
import { card, newTillPage, openTill, type TillPage } from '../browser'
import { outcomes, settled } from '../outcome'
import { localSales, queueSales, saleRefs } from '../queue'
import { table } from '../results'
import { pause, signInTill, startPair, waitUntil, type Pair, type Workspace } from '../workspace'
import { compare, drained } from './crashUpload'

// Bad answers from the server, put in hq's place by the browser (a route on hq's origin): what
// a broken proxy, a captive portal or a cut connection hands the till.

type Reply = (route: Route, tillOrigin: string) => Promise<void>

const htmlPage = '<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1><hr>nginx</body></html>'
const markup =
  '<img src=x onerror="window.__markupRan=1">Chai <b>Gold</b><script>window.__markupRan=1</script>'
const fiveMegabytes = 5 * 1024 * 1024

const cors = (origin: string) => ({ 'access-control-allow-origin': origin, vary: 'Origin' })

const html =
  (status: number): Reply =>
  (route, origin) =>
    route.fulfill({ status, headers: cors(origin), contentType: 'text/html', body: htmlPage })

const json =
  (status: number, body: string): Reply =>
  (route, origin) =>
    route.fulfill({ status, headers: cors(origin), contentType: 'application/json', body })

/** hq answers for real (a save is stored), and the answer is then changed on its way. */
const altered =
  (change: (body: string) => string): Reply =>
  async (route, origin) => {
    const response = await route.fetch()
    const body = change(await response.text())
    await route.fulfill({ response, headers: { ...response.headers(), ...cors(origin) }, body })
  }

const renamedFirstProduct = (name: string) =>
  altered((text) => {
    const body = JSON.parse(text) as { data: { products: { name: string }[] } }
    const first = body.data.products[0]
    if (first) first.name = name
    return JSON.stringify(body)
  })

const cutInHalf = altered((text) => text.slice(0, Math.floor(text.length / 2)))

interface Case {
  input: string
  reply: Reply
}

interface Finding {
  input: string
  call: string
  shown: string
  stored: string
}

async function withReply<T>(
  open: TillPage,
  pair: Pair,
  path: string,
  reply: Reply,
  act: () => Promise<T>,
): Promise<T> {
  const url = `${pair.hq.hq.url}/api/v1${path}`
  const handler = (route: Route) =>
    route.request().method() === 'OPTIONS' ? route.fallback() : reply(route, pair.till.origin)
  await open.context.route(url, handler)
  try {
    return await act()
  } finally {
    await open.context.unroute(url, handler)
  }
}

async function toastAfter(page: Page, title: string): Promise<string> {
  await card(page, title).click()
  const toast = page.getByRole('status')
  await toast.waitFor()
  return (await toast.textContent())?.trim() ?? ''
}

async function productNames(pair: Pair): Promise<string[]> {
  const rows = (await pair.till.bridge.invoke('sql.select', {
    db: pair.db,
    query: 'SELECT name FROM products ORDER BY id',
    values: [],
  })) as { name: string }[]
  return rows.map((row) => row.name)
}

const productCases: Case[] = [
  { input: 'HTML error page (502)', reply: html(502) },
  { input: 'HTML page with 200 (a captive portal)', reply: html(200) },
  { input: 'JSON cut in half, 200', reply: cutInHalf },
  { input: '200 without the expected fields', reply: json(200, '{"status":"ok"}') },
  { input: 'an empty list, 200', reply: json(200, '{"data":{"products":[]}}') },
  { input: 'product name with markup', reply: renamedFirstProduct(markup) },
  { input: 'a 5 MB product name', reply: renamedFirstProduct('A'.repeat(fiveMegabytes)) },
]

async function productDownload(open: TillPage, pair: Pair, bad: Case): Promise<Finding> {
  // A good catalogue first, so that losing it shows.
  await toastAfter(open.page, 'Sync Product')
  await open.page.getByRole('status').waitFor({ state: 'hidden' })
  const before = await productNames(pair)
  const shown = await withReply(open, pair, '/pos/products', bad.reply, () =>
    toastAfter(open.page, 'Sync Product'),
  )
  await open.page.getByRole('status').waitFor({ state: 'hidden' })
  const after = await productNames(pair)
  let stored =
    after.length === before.length && after.every((name, n) => name === before[n])
      ? `catalogue kept (${after.length} products)`
      : after.length === 0
        ? `catalogue emptied (was ${before.length})`
        : `catalogue replaced whole (${after.length} products; first name ${after[0]?.length ?? 0} characters)`
  if (bad.input.includes('markup')) {
    await open.page.goto(new URL('/warehouse', pair.till.origin).toString())
    const cell = open.page.getByRole('cell', { name: 'Chai' }).first()
    await cell.waitFor()
    const text = await cell.textContent()
    const ran = await open.page.evaluate(
      () =>
        'window.__markupRan' in window &&
        (window as unknown as { __markupRan?: number }).__markupRan,
    )
    const images = await open.page.locator('table img[src="x"]').count()
    stored += `; Warehouse screen shows it as text: ${text === markup ? 'yes' : `no ("${text}")`}, ran: ${ran ? 'yes' : 'no'}, elements made from it: ${images}`
    await open.page.goBack()
  }
  return { input: bad.input, call: 'product download ("Sync Product")', shown, stored }
}

async function customerCount(pair: Pair): Promise<number> {
  const [row] = (await pair.till.bridge.invoke('sql.select', {
    db: pair.db,
    query: 'SELECT COUNT(*) AS n FROM customers',
    values: [],
  })) as { n: number }[]
  return row?.n ?? 0
}

const customerCases: Case[] = [
  { input: '200 without the expected fields', reply: json(200, '{"status":"ok"}') },
  { input: 'an empty list, 200', reply: json(200, '{"data":{"data":[],"total":0}}') },
]

/** The dashboard opens with the bad answer in place; its customer download meets it. */
async function customerDownload(work: Workspace, pair: Pair, bad: Case): Promise<Finding> {
  // A good list first, so that losing it shows.
  const good = await openTill(work.browser, pair.till)
  await waitUntil('the customers arrive', async () => (await customerCount(pair)) > 0, 60_000)
  await good.context.close()
  const before = await customerCount(pair)
  const open = await newTillPage(work.browser)
  try {
    let logged = 'nothing'
    open.page.on('console', (message) => {
      if (message.text().startsWith('Customer sync failed:')) logged = message.text()
    })
    // The download ends either in that log line or in a changed table.
    const ended = await withReply(open, pair, '/customers*', bad.reply, async () => {
      await open.page.goto(pair.till.address)
      return waitUntil(
        'the customer download ends',
        async () => logged !== 'nothing' || (await customerCount(pair)) !== before,
        30_000,
      ).then(
        () => true,
        () => false,
      )
    })
    const after = await customerCount(pair)
    return {
      input: bad.input,
      call: 'customer download (dashboard opens)',
      shown: ended ? `console: ${logged}` : 'no end seen within 30 s',
      stored:
        after === before
          ? `customers kept (${after})`
          : after === 0
            ? `customers emptied (was ${before})`
            : `customers replaced (${after}, was ${before})`,
    }
  } finally {
    await open.context.close()
  }
}

const saveCases: Case[] = [
  { input: 'HTML error page (502), nothing stored', reply: html(502) },
  { input: 'HTML page with 200 (a captive portal), nothing stored', reply: html(200) },
  { input: 'JSON cut in half, 200 (stored by hq)', reply: cutInHalf },
  { input: '200 without the expected fields (stored by hq)', reply: altered(() => '{"ok":true}') },
]

async function upload(work: Workspace, pair: Pair, bad: Case, index: number): Promise<Finding> {
  await pair.hq.hq.reset()
  const refs = saleRefs(`b${index}`, 1)
  await queueSales(pair.till.bridge, pair.db, refs)
  const mine = async () =>
    (await localSales(pair.till.bridge, pair.db)).filter((r) => r.offline_ref === refs[0])
  const first = await runWith(work, pair, bad, mine)
  // The next run, with hq answering as it should.
  const next = await openTill(work.browser, pair.till)
  await drained(pair, 60_000)
  await next.context.close()
  const tally = await compare(pair, refs)
  const [row] = await mine()
  return {
    input: bad.input,
    call: 'upload of a queued sale',
    shown: `after the run: ${first}`,
    stored:
      `next run: ${tally.uploaded + tally.wrongNumber} of 1 at hq once, lost ${tally.lost}, doubled ${tally.doubled}; ` +
      `invoice number kept: ${row?.server_invoice_number ?? 'none'}`,
  }
}

/** Opens the dashboard with the bad answer in place and waits for its run to settle. */
async function runWith(
  work: Workspace,
  pair: Pair,
  bad: Case,
  mine: () => ReturnType<typeof localSales>,
): Promise<string> {
  const open = await newTillPage(work.browser)
  try {
    return await withReply(open, pair, '/pos/save', bad.reply, async () => {
      const answered = open.page.waitForResponse(
        (response) => new URL(response.url()).pathname === '/api/v1/pos/save',
        { timeout: 60_000 },
      )
      await open.page.goto(pair.till.address)
      await answered
      // A save whose answer is not the server's never reached it: the sale stays queued, unsent,
      // and nothing is written to say so; any other answer settles it at once.
      const until = performance.now() + 5_000
      while (!settled(await mine()) && performance.now() < until) await pause(100)
      return outcomes(await mine())
    })
  } finally {
    await open.context.close()
  }
}

const loginCases: Case[] = [
  { input: 'HTML error page (502)', reply: html(502) },
  { input: 'HTML page with 200', reply: html(200) },
  { input: 'JSON cut in half, 200', reply: cutInHalf },
  { input: '200 without the expected fields', reply: json(200, '{"data":{"user":{"name":"A"}}}') },
]

async function signIn(work: Workspace, pair: Pair, bad: Case): Promise<Finding> {
  await pair.till.bridge.invoke('secrets.delete', { key: 'auth_token' })
  const open = await openTill(work.browser, pair.till)
  try {
    const { page } = open
    await page.getByLabel('Email Address').fill(pair.hq.hq.cashier.email)
    await page.getByLabel('Password', { exact: true }).fill(pair.hq.hq.cashier.password)
    const shown = await withReply(open, pair, '/auth/login', bad.reply, async () => {
      await page.getByRole('button', { name: 'Sign In to POS' }).click()
      const alert = page.getByRole('alert')
      await alert.waitFor()
      return (await alert.textContent())?.trim() ?? ''
    })
    const token = await pair.till.bridge.invoke('secrets.get', { key: 'auth_token' })
    return {
      input: bad.input,
      call: 'sign-in',
      shown,
      stored: token ? 'a token was stored' : 'nothing stored, still on the login screen',
    }
  } finally {
    await open.context.close()
    await signInTill(pair.till, pair.hq.hq)
  }
}

/** Each bad answer met by the download, the upload and the sign-in. */
export async function badInput(work: Workspace): Promise<string[]> {
  const pair = await startPair(work, 'bad-input')
  const findings: Finding[] = []
  try {
    const open = await openTill(work.browser, pair.till)
    for (const bad of productCases) findings.push(await productDownload(open, pair, bad))
    await open.context.close()
    for (const bad of customerCases) findings.push(await customerDownload(work, pair, bad))
    for (const [index, bad] of saveCases.entries())
      findings.push(await upload(work, pair, bad, index))
    for (const bad of loginCases) findings.push(await signIn(work, pair, bad))
  } finally {
    await pair.stop()
  }
  return [
    '### Bad answers from the server',
    '',
    "Each answer replaces hq's on its way to the page (a browser route on hq's address); where " +
      'hq stores a save first, its real answer is changed after it.',
    '',
    ...table(
      ['Answer', 'Call', 'What the till showed', 'What it kept'],
      findings.map((f) => [
        f.input,
        f.call,
        f.shown.replaceAll('|', '\\|'),
        f.stored.replaceAll('|', '\\|'),
      ]),
    ),
  ]
}
