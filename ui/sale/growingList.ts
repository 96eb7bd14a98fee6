import { computed, nextTick, onBeforeUnmount, ref, watch, type Ref } from 'vue'

/**
 * Shows a long list a part at a time: the first `step` entries, and `step` more each time the
 * element at the end of the rendered part scrolls into view. A new list starts again from the
 * first part, so a search over a large catalogue renders only what fits on screen.
 */
export function useGrowingList<T>(list: Readonly<Ref<readonly T[]>>, step: number) {
  const shownCount = ref(step)
  const shown = computed(() => list.value.slice(0, shownCount.value))
  const hasMore = computed(() => shownCount.value < list.value.length)
  const end = ref<HTMLElement | null>(null)

  watch(list, () => {
    shownCount.value = step
  })

  let observer: IntersectionObserver | undefined
  if (typeof IntersectionObserver !== 'undefined') {
    observer = new IntersectionObserver((entries) => {
      if (!entries.some((entry) => entry.isIntersecting) || !hasMore.value) return
      shownCount.value += step
      // An end still in view after the growth reports no change: observing it afresh asks again.
      void nextTick(() => {
        const element = end.value
        if (!element) return
        observer?.unobserve(element)
        observer?.observe(element)
      })
    })
    watch(end, (element, previous) => {
      if (previous) observer?.unobserve(previous)
      if (element) observer?.observe(element)
    })
  }
  onBeforeUnmount(() => observer?.disconnect())

  return { shown, hasMore, end }
}
