import type { RouteRecordRaw } from 'vue-router'
import LoginView from './login/LoginView.vue'

/** The billing screen's code, fetched when the dashboard is up so that opening it waits less. */
export const loadPosView = () => import('../sale/PosView.vue')

/** The dashboard's code: start-up fetches it as soon as it knows the run begins signed in. */
export const loadHomeView = () => import('./home/HomeView.vue')

/**
 * Every screen of the till. Only the login screen is public; the last entry catches the rest.
 * Only the login screen is in the first script, since a signed-out start must show it before
 * anything else; every other screen's code is fetched when it is first opened.
 */
export const routes: RouteRecordRaw[] = [
  { path: '/login', name: 'login', component: LoginView, meta: { public: true } },
  { path: '/', name: 'home', component: loadHomeView },
  { path: '/warehouse', name: 'warehouse', component: () => import('./WarehouseView.vue') },
  { path: '/pos', name: 'pos', component: loadPosView },
  { path: '/sales', name: 'sales', component: () => import('../backoffice/sales/SalesView.vue') },
  {
    path: '/payment-in',
    name: 'payment-in',
    component: () => import('../backoffice/paymentIn/PaymentInView.vue'),
  },
  {
    path: '/payment-out',
    name: 'payment-out',
    component: () => import('../backoffice/paymentOut/PaymentOutView.vue'),
  },
  {
    path: '/day-report',
    name: 'day-report',
    component: () => import('../backoffice/dayReport/DayReportView.vue'),
  },
  {
    path: '/stock',
    name: 'stock',
    component: () => import('../backoffice/stock/StockDetailsView.vue'),
  },
  {
    path: '/failed-orders',
    name: 'failed-orders',
    component: () => import('../backoffice/failedOrders/FailedOrdersView.vue'),
  },
  {
    path: '/b2b-invoice',
    name: 'b2b-invoice',
    component: () => import('../backoffice/b2b/B2BInvoiceView.vue'),
  },
  {
    path: '/return/:bill',
    name: 'return',
    component: () => import('../returns/ReturnView.vue'),
  },
  {
    path: '/cash-register',
    name: 'cash-register',
    component: () => import('../cash/CashRegisterView.vue'),
  },
  { path: '/settings', name: 'settings', component: () => import('../settings/SettingsView.vue') },
  {
    path: '/settings/printer',
    name: 'printer-settings',
    component: () => import('../printing/PrinterSettingsView.vue'),
  },
  { path: '/:unknownPath(.*)*', name: 'not-found', component: () => import('./NotFoundView.vue') },
]
