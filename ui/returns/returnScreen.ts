import { computed, ref, shallowRef } from 'vue'
import type { TillServices } from '../frame/context'
import type { ToastKind } from '../frame/toast'
import { saleStaff, unusedOfflineRef } from '../sale/document'
import { localFaultMessage } from '../store/localFault'
import {
  recordReturn,
  RETURN_REASONS,
  returnDocument,
  type Bill,
  type ReturnReason,
} from './recordReturn'
import { billLines, defaultRefundMode, returnAmounts, type ReturnableSale } from './refund'
import type { ReturnInput } from '../store/LocalStore'

/** A recorded return, as its receipt prints it. */
export interface DoneReturn {
  bill: Bill
  document: ReturnInput
  reference: string
  at: Date
}

export const BILL_NOT_HERE = 'This bill is not on this till'

export interface ReturnScreenEnvironment {
  services: Pick<
    TillServices,
    'store' | 'sync' | 'online' | 'pageRun' | 'http' | 'apiRoot' | 'status'
  >
  notify: (text: string, kind?: ToastKind) => void
  log: Pick<Console, 'warn'>
  /** Once a cash refund is recorded: the drawer opens for it. */
  afterCashRefund?: () => void
}

/** The return screen's state: the bill, the quantities chosen, the refund, and the confirmation. */
export function createReturnScreen(env: ReturnScreenEnvironment) {
  const { services, notify, log } = env
  const { store } = services
  const bill = shallowRef<Bill | null>(null)
  const earlier = shallowRef<ReturnableSale[]>([])
  const missing = ref(false)
  const quantities = ref<number[]>([])
  const reason = ref<ReturnReason>(RETURN_REASONS[0])
  const note = ref('')
  const mode = ref<'cash' | 'card'>('cash')
  const confirming = ref(false)
  const done = shallowRef<DoneReturn | null>(null)

  const lines = computed(() => (bill.value ? billLines(bill.value, earlier.value) : []))
  // An emptied field is no quantity, not a fault.
  const chosen = computed(() =>
    quantities.value.map((qty: number | string) => (typeof qty === 'number' ? qty : 0)),
  )
  const outcome = computed(() =>
    bill.value ? returnAmounts(bill.value, earlier.value, chosen.value) : null,
  )
  const refund = computed(() => (outcome.value?.ok ? -outcome.value.amounts.grand_total : 0))

  async function open(reference: string): Promise<void> {
    try {
      await store.init()
      const found = await store.findBill<Bill['items'][number], Bill['payments'][number]>(reference)
      if (!found) {
        missing.value = true
        return
      }
      earlier.value = await store.getReturnsOf(found.offline_ref)
      bill.value = found
      quantities.value = found.items.map(() => 0)
      mode.value = defaultRefundMode(found.payments)
    } catch (error) {
      log.warn('returns: the bill could not be read', error)
      notify(`Bill not read: ${localFaultMessage(error)}`, 'error')
    }
  }

  async function confirmReturn(): Promise<void> {
    // A second press while the first one runs would try the same return twice.
    if (confirming.value || !bill.value || !outcome.value) return
    if (!outcome.value.ok) {
      notify(outcome.value.message, 'error')
      return
    }
    confirming.value = true
    const of = bill.value
    try {
      const document = returnDocument(of, outcome.value.amounts, {
        offlineRef: await unusedOfflineRef(store.hasOfflineRef),
        reason: reason.value,
        note: note.value,
        mode: mode.value,
        staff: saleStaff(services.pageRun),
      })
      const recorded = await recordReturn(
        {
          http: services.http,
          apiRoot: services.apiRoot,
          store,
          sync: services.sync,
          log,
          contact: services.status,
        },
        of,
        document,
        services.online.isOnline.value,
      )
      if (!recorded.recorded) {
        notify(recorded.message, 'error')
        earlier.value = await store.getReturnsOf(of.offline_ref)
        return
      }
      done.value = { bill: of, document, reference: recorded.reference, at: new Date() }
      if (mode.value === 'cash') env.afterCashRefund?.()
    } catch (error) {
      log.warn('returns: the return could not be recorded; nothing was written', error)
      notify(`Return not saved: ${localFaultMessage(error)}`, 'error')
    } finally {
      confirming.value = false
    }
  }

  return {
    bill,
    missing,
    lines,
    quantities,
    reason,
    note,
    mode,
    outcome,
    refund,
    confirming,
    done,
    open,
    confirmReturn,
  }
}
