import { computed, ref } from 'vue'
import type { TillServices } from '../../frame/context'
import type { ToastKind } from '../../frame/toast'
import type { PendingSale } from '../../store/LocalStore'
import { localFaultMessage } from '../../store/localFault'
import { SERVER_UNREACHABLE } from '../../server/saveFailure'

const unsentReason = (reason: 'unreached' | 'signInNeeded', message: string) =>
  reason === 'unreached' ? SERVER_UNREACHABLE : message

/** The failed-orders list, its retries and their marks; the view only draws them. */
export function useFailedOrders(
  services: Pick<TillServices, 'store' | 'sync' | 'online'>,
  toast: (message: string, kind?: ToastKind) => void,
) {
  const { store, sync, online } = services

  const list = ref<PendingSale[]>([])
  const retrying = ref<number | null>(null)
  const totalValue = computed(() =>
    list.value.reduce((sum, row) => sum + Number(row.grand_total), 0),
  )

  // A local database fault in plain words; the console keeps its full text.
  const reportFailure = (error: unknown) => {
    console.error('Failed orders:', error)
    toast(localFaultMessage(error), 'error')
  }

  async function reload(): Promise<void> {
    list.value = await store.getFailedSales()
  }

  async function open(): Promise<void> {
    try {
      await store.init()
      await reload()
    } catch (error) {
      reportFailure(error)
    }
  }

  async function retry(row: PendingSale): Promise<void> {
    if (!online.isOnline.value) return
    retrying.value = row.id
    try {
      const result = await sync.retrySale(row)
      // Accepted: only that row leaves the list. Accepted but not marked: the row is stored as it
      // was and stays. Otherwise the store knows best (a new message, or an upload run still
      // sending it).
      if (result.outcome === 'synced')
        list.value = list.value.filter((shown) => shown.id !== row.id)
      else if (result.outcome === 'unmarked')
        toast(
          `Accepted by the server as ${result.invoiceNumber}, but the till could not mark it synced: ${localFaultMessage(result.fault)}`,
          'warn',
        )
      else {
        // Not sent at all: the row keeps the server's last refusal, so say why nothing changed.
        if (result.outcome === 'unsent')
          toast(`Not sent: ${unsentReason(result.reason, result.message)}`, 'warn')
        await reload()
      }
    } catch (error) {
      reportFailure(error)
    } finally {
      retrying.value = null
    }
  }

  async function retryAll(): Promise<void> {
    try {
      await sync.syncPendingSales()
      await reload()
    } catch (error) {
      reportFailure(error)
    }
  }

  return {
    list,
    retrying,
    totalValue,
    isOnline: computed(() => online.isOnline.value),
    open,
    retry,
    retryAll,
  }
}
