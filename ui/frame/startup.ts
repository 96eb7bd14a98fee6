import { createApp } from 'vue'
import { createRouter, createWebHistory } from 'vue-router'
import { config, currentApiRoot, defaultServerAddress } from '../server/config'
import { http, setJsonHeaders } from '../server/http'
import { pageRun, publishUserKeys } from '../server/pageRun'
import { serverStatus, SessionService, SyncService } from '../server/services'
import { tillPrinter } from '../printing/tillPrinter'
import { readCatalogueAhead } from '../sale/catalogueAhead'
import { rekeyKeptCart } from '../sale/keptCart'
import { LocalStore } from '../store/LocalStore'
import App from './App.vue'
import { tillServicesKey } from './context'
import { installRouteGuard } from './guard'
import { answerHostQuestions } from './hostQuestions'
import { createOnlineState } from './onlineState'
import { takeRestartMarker } from './restartNotice'
import { loadHomeView, loadPosView, routes } from './routes'

// Taken from the platform when the interface's code loads.
const online = createOnlineState(navigator.onLine)

/** Brings the interface up in the page element "tillora-pos". */
export async function startInterface(): Promise<void> {
  // Ahead of the router, which would otherwise keep the host's marker in its first address.
  takeRestartMarker()
  answerHostQuestions(() => LocalStore.getPendingSaleCount())
  // The cart kept for a reload follows a product's new key while the billing screen is closed too.
  LocalStore.onProductKeyChange((localId, serverId) =>
    rekeyKeptCart(localStorage, localId, serverId),
  )
  const router = createRouter({ history: createWebHistory('/'), routes })
  // The token lives in the host's secret store and is read once, while the interface mounts. The
  // first navigation waits for it, ahead of every other guard, so that the route guard can ask
  // about it without waiting.
  const sessionRead = readStoredSession()
  router.beforeEach(() => sessionRead)
  installRouteGuard(router, () => SessionService.isLoggedIn())
  // Runs after the guard, so only a signed-in opening of the billing screen reads ahead.
  router.beforeEach((to) => {
    if (to.name === 'pos') readCatalogueAhead(LocalStore)
  })
  config.path = defaultServerAddress()

  // A run that kept its user from an earlier sign-in nearly always opens on the dashboard: its
  // code is fetched while the stored token is read instead of after it.
  if (SessionService.getAuthUser()) fetchAhead(loadHomeView, 'dashboard')
  setJsonHeaders(http)

  createApp(App)
    .provide(tillServicesKey, {
      session: SessionService,
      sync: SyncService,
      store: LocalStore,
      online,
      status: serverStatus,
      pageRun,
      http,
      apiRoot: currentApiRoot,
      reload: () => window.location.reload(),
    })
    .use(router)
    .mount('#tillora-pos')

  // The next screens (the dashboard after signing in, then nearly always the billing screen) have
  // their code fetched once the first screen has been painted, so that opening them waits only
  // for their data.
  void router.isReady().then(() =>
    requestAnimationFrame(() =>
      setTimeout(() => {
        fetchAhead(loadHomeView, 'dashboard')
        fetchAhead(loadPosView, 'billing screen')
        settleUnfinishedPrintJobs()
      }),
    ),
  )
  await sessionRead
}

// The client's token header is set once the read is answered: mounting the root view cleared it,
// nothing having been read by then. An unreadable store leaves the run signed out.
async function readStoredSession(): Promise<void> {
  try {
    await SessionService.loadStoredToken()
  } catch (error) {
    console.error('Stored session unreadable:', error instanceof Error ? error.message : error)
  }
  const token = SessionService.getAuthToken()
  if (token) SessionService.setAuthToken(token)
  // A session kept from an earlier run (or signed in offline) still names who sells and where.
  const user = SessionService.getAuthUser()
  if (SessionService.isLoggedIn() && user) publishUserKeys(pageRun, user)
}

// A receipt the last run left on its way is shown as "unknown" from the start, not when the next
// receipt prints; off the first paint's path.
function settleUnfinishedPrintJobs(): void {
  tillPrinter()
    .settleUnfinished()
    .catch((error: unknown) => {
      console.error('Unfinished print jobs could not be settled:', error)
    })
}

// Should a fetch ahead fail, opening the screen tries again.
function fetchAhead(load: () => Promise<unknown>, screen: string): void {
  load().catch((error: unknown) => {
    console.warn(`The ${screen}'s code could not be fetched ahead:`, error)
  })
}
