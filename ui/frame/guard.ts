import type { Router } from 'vue-router'

declare module 'vue-router' {
  interface RouteMeta {
    /** Open without signing in. */
    public?: boolean
  }
}

/** Signed-out navigations to anything but a public route land on the login screen. */
export function installRouteGuard(router: Router, isLoggedIn: () => boolean): void {
  router.beforeEach((to) => (to.meta.public || isLoggedIn() ? true : { name: 'login' }))
}
