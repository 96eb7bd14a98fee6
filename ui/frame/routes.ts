import type { RouteRecordRaw } from 'vue-router'
import HomeView from './home/HomeView.vue'
import LoginView from './login/LoginView.vue'
import NotFoundView from './NotFoundView.vue'
import WarehouseView from './WarehouseView.vue'

/** Every screen of the till. Only the login screen is public; the last entry catches the rest. */
export const routes: RouteRecordRaw[] = [
  { path: '/login', name: 'login', component: LoginView, meta: { public: true } },
  { path: '/', name: 'home', component: HomeView },
  { path: '/warehouse', name: 'warehouse', component: WarehouseView },
  { path: '/:unknownPath(.*)*', name: 'not-found', component: NotFoundView },
]
