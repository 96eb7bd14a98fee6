import { ref } from 'vue'

export type ToastKind = 'success' | 'error' | 'warn'

export const TOAST_MS = 3000

type Schedule = (clear: () => void, ms: number) => unknown

/**
 * A screen's one transient message. Every show schedules its own clearing; an earlier schedule is
 * left running, so a message shown soon after another may be cleared early by the first one.
 */
export function useToast(schedule: Schedule = (clear, ms) => setTimeout(clear, ms)) {
  const message = ref('')
  const kind = ref<ToastKind>('success')

  function show(text: string, toastKind: ToastKind = 'success'): void {
    message.value = text
    kind.value = toastKind
    schedule(() => {
      message.value = ''
    }, TOAST_MS)
  }

  return { message, kind, show }
}
