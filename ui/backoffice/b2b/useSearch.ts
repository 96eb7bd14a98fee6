import { computed, ref, shallowRef } from 'vue'

/**
 * A search field with its drop-down: every change of the text asks for results. An answer that
 * arrives after a newer question (or after the field was cleared) is dropped, so the list always
 * matches the text in the field.
 */
export function useSearch<T>(
  find: (text: string) => Promise<T[]>,
  onError: (error: unknown) => void,
) {
  const text = ref('')
  const results = shallowRef<T[]>([])
  const shown = ref(false)
  let asked = 0

  async function search(value: string): Promise<void> {
    text.value = value
    shown.value = true
    const question = ++asked
    try {
      const found = await find(value)
      if (question === asked) results.value = found
    } catch (error) {
      onError(error)
    }
  }

  function show(): void {
    shown.value = true
  }

  function close(): void {
    shown.value = false
  }

  /** Empties the field and its results and hides the drop-down. */
  function clear(): void {
    asked++
    text.value = ''
    results.value = []
    shown.value = false
  }

  return {
    text,
    results,
    search,
    show,
    close,
    clear,
    visible: computed(() => shown.value && results.value.length > 0),
  }
}
