import { inject, type InjectionKey } from 'vue'
import { hostExitPin, type ExitPinService } from './exitPin'
import { storedTillIdentity, type TillIdentityService } from './tillName'

export const exitPinKey: InjectionKey<ExitPinService> = Symbol('exitPin')

/** The host's exit PIN, unless a test provides a double. */
export function useExitPin(): ExitPinService {
  return inject(exitPinKey, hostExitPin)
}

export const tillIdentityKey: InjectionKey<TillIdentityService> = Symbol('tillIdentity')

/** The till's identity in the local store, unless a test provides a double. */
export function useTillIdentity(): TillIdentityService {
  return inject(tillIdentityKey, storedTillIdentity)
}
