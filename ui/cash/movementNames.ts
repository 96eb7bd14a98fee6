import type { MovementKind } from './figures'

/** How the screens name a movement's kind. */
export const MOVEMENT_KIND_NAMES: Record<MovementKind, string> = {
  pay_in: 'Pay In',
  pay_out: 'Pay Out',
  drawer_open: 'Drawer opened',
}
