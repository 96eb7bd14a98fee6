import { readonly, ref, type Ref } from 'vue'

/** The interface's one online flag; only the root view's platform event handlers change it. */
export interface OnlineState {
  isOnline: Readonly<Ref<boolean>>
  setOnline(online: boolean): void
}

export function createOnlineState(initial: boolean): OnlineState {
  const online = ref(initial)
  return {
    isOnline: readonly(online),
    setOnline: (value) => {
      online.value = value
    },
  }
}
