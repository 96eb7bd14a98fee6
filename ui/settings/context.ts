import { inject, type InjectionKey } from 'vue'
import { hostExitPin, type ExitPinService } from './exitPin'

export const exitPinKey: InjectionKey<ExitPinService> = Symbol('exitPin')

/** The host's exit PIN, unless a test provides a double. */
export function useExitPin(): ExitPinService {
  return inject(exitPinKey, hostExitPin)
}
