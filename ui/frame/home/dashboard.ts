import { computed, ref, watch } from 'vue'
import type { TillServices } from '../context'
import { formatDate } from '../dates'
import { syncBadge } from '../serverStatus'
import type { ToastKind } from '../toast'
import { localFaultMessage } from '../../store/localFault'

/**
 * The dashboard's counts, names and sync actions; the view only draws them.
 * `leftForBilling` tells whether the billing screen has taken the dashboard's place.
 */
export function useDashboard(
  services: TillServices,
  toast: (message: string, kind?: ToastKind) => void,
  leftForBilling: () => boolean,
) {
  const { session, sync, store, online, status, reload } = services

  const userName = ref('User')
  const warehouseName = ref('Tillora POS')
  const pendingCount = ref(0)
  const failedCount = ref(0)
  const productCount = ref(0)
  const lastSyncedLong = ref('')
  const lastSyncedShort = ref('')
  const logOutQuestion = ref('')

  // The cashier gets a local database fault in plain words; the console keeps its full text.
  function reportFailure(error: unknown): void {
    console.error('Dashboard:', error)
    toast(localFaultMessage(error), 'error')
  }

  async function refresh(): Promise<void> {
    pendingCount.value = await store.getPendingSaleCount()
    status.setWaiting(pendingCount.value)
    failedCount.value = (await store.getFailedSales()).length
    productCount.value = await store.getProductCount()
    const syncedAt = await store.getMeta('products_synced_at')
    if (syncedAt) {
      lastSyncedLong.value = formatDate(syncedAt, 'DD MMM YYYY, HH:mm:ss')
      lastSyncedShort.value = formatDate(syncedAt, 'hh:mm A')
    }
  }

  async function open(): Promise<void> {
    try {
      await store.init()
      userName.value = session.getUserName()
      warehouseName.value = session.getWarehouseName()
      await refresh()
    } catch (error) {
      reportFailure(error)
      return
    }
    // The billing screen starts these same syncs itself once its grid is painted; started here
    // as well, the catalogue download would compete with that first paint.
    if (!online.isOnline.value || leftForBilling()) return
    sync.syncProducts().then(refresh).catch(reportFailure)
    void sync.syncCustomers()
    sync.syncPendingSales().then(refresh).catch(reportFailure)
  }

  async function syncOrders(): Promise<void> {
    if (!online.isOnline.value) return toast('You are offline.', 'error')
    try {
      const run = await sync.syncPendingSales()
      await refresh()
      if (run.offline) toast('You are offline.', 'error')
      else if (run.notSent === 0) toast('Orders synced!', 'success')
      else toast(`${run.notSent} orders not sent: ${run.firstReason}`, 'warn')
    } catch (error) {
      reportFailure(error)
    }
  }

  async function syncProducts(): Promise<void> {
    if (!online.isOnline.value) return toast('You are offline.', 'error')
    if (!(await sync.syncProducts())) return toast('Failed to sync products.', 'error')
    toast('Products updated!', 'success')
    await refresh().catch(reportFailure)
  }

  // Uploads started elsewhere (the timer, the connection coming back) change what waits.
  watch(status.waiting, (waiting) => {
    if (waiting !== pendingCount.value) refresh().catch(reportFailure)
  })

  /** Signing out with sales queued, or out of the server's reach, may keep the cashier out. */
  async function logOut(): Promise<void> {
    let waiting: number
    try {
      waiting = await store.getPendingSaleCount()
    } catch (error) {
      return reportFailure(error)
    }
    const unreachable = !online.isOnline.value || status.reached.value === false
    if (waiting === 0 && !unreachable) return confirmLogOut()
    logOutQuestion.value = logOutWarning(waiting)
  }

  async function confirmLogOut(): Promise<void> {
    logOutQuestion.value = ''
    try {
      await session.logout()
    } catch (error) {
      return reportFailure(error)
    }
    reload()
  }

  return {
    userName,
    warehouseName,
    pendingCount,
    failedCount,
    productCount,
    lastSyncedLong,
    lastSyncedShort,
    isOnline: computed(() => online.isOnline.value),
    badge: computed(() =>
      syncBadge({
        online: online.isOnline.value,
        reached: status.reached.value,
        waiting: status.waiting.value,
        syncedAt: lastSyncedShort.value,
      }),
    ),
    logOutQuestion,
    open,
    syncOrders,
    syncProducts,
    logOut,
    confirmLogOut,
    cancelLogOut: () => {
      logOutQuestion.value = ''
    },
  }
}

export function logOutWarning(waiting: number): string {
  const queued =
    waiting === 0
      ? ''
      : waiting === 1
        ? '1 sale is not uploaded yet. '
        : `${waiting} sales are not uploaded yet. `
  return `${queued}While the server cannot be reached you cannot sign in again. Log out anyway?`
}
