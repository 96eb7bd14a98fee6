import { flushPromises, mount } from '@vue/test-utils'
import { createMemoryHistory, createRouter } from 'vue-router'
import App from '../App.vue'
import { tillServicesKey, type TillServices } from '../context'
import { installRouteGuard } from '../guard'
import { routes } from '../routes'

// Every screen's code is loaded while the test file loads, so that no test's own time (and
// timeout) includes compiling the screen it opens.
await Promise.all(
  routes.map((route) =>
    typeof route.component === 'function' ? (route.component as () => Promise<unknown>)() : null,
  ),
)

/** The whole interface as start-up builds it, opened on a path, with the given services. */
export async function mountTill(path: string, services: TillServices) {
  const router = createRouter({ history: createMemoryHistory(), routes })
  installRouteGuard(router, () => services.session.isLoggedIn())
  await services.session.loadStoredToken()
  await router.push(path)
  const wrapper = mount(App, {
    attachTo: document.body,
    global: { plugins: [router], provide: { [tillServicesKey as symbol]: services } },
  })
  await flushPromises()
  return { wrapper, router }
}
