import { invoke } from '../store/bridge'

/** The kiosk's exit PIN as the host keeps it: only a slow hash, never the PIN. */
export interface ExitPinService {
  isSet(): Promise<boolean>
  /** Sets `pin`, or removes the PIN when it is empty; `current` must match one already set. */
  change(pin: string, current: string): Promise<void>
}

export const hostExitPin: ExitPinService = {
  isSet: async () => (await invoke<{ set: boolean }>('exit_pin.status')).set,
  change: async (pin, current) => {
    await invoke<boolean>('exit_pin.change', { pin, current })
  },
}

/** The form's own check before the host's: the text the screen shows, or '' when it may go. */
export function newPinProblem(pin: string, repeated: string): string {
  if (!/^\d{4,12}$/.test(pin)) return 'The PIN must be 4 to 12 digits.'
  if (pin !== repeated) return 'The two PINs differ.'
  return ''
}
