import type { RouteRecordRaw } from 'vue-router'
import B2BInvoiceView from '../backoffice/b2b/B2BInvoiceView.vue'
import FailedOrdersView from '../backoffice/failedOrders/FailedOrdersView.vue'
import HomeView from './home/HomeView.vue'
import LoginView from './login/LoginView.vue'
import NotFoundView from './NotFoundView.vue'
import WarehouseView from './WarehouseView.vue'
import SalesView from '../backoffice/sales/SalesView.vue'
import PaymentInView from '../backoffice/paymentIn/PaymentInView.vue'
import PaymentOutView from '../backoffice/paymentOut/PaymentOutView.vue'
import DayReportView from '../backoffice/dayReport/DayReportView.vue'
import StockDetailsView from '../backoffice/stock/StockDetailsView.vue'
import PosView from '../sale/PosView.vue'

/** Every screen of the till. Only the login screen is public; the last entry catches the rest. */
export const routes: RouteRecordRaw[] = [
  { path: '/login', name: 'login', component: LoginView, meta: { public: true } },
  { path: '/', name: 'home', component: HomeView },
  { path: '/warehouse', name: 'warehouse', component: WarehouseView },
  { path: '/pos', name: 'pos', component: PosView },
  { path: '/sales', name: 'sales', component: SalesView },
  { path: '/payment-in', name: 'payment-in', component: PaymentInView },
  { path: '/payment-out', name: 'payment-out', component: PaymentOutView },
  { path: '/day-report', name: 'day-report', component: DayReportView },
  { path: '/stock', name: 'stock', component: StockDetailsView },
  { path: '/failed-orders', name: 'failed-orders', component: FailedOrdersView },
  { path: '/b2b-invoice', name: 'b2b-invoice', component: B2BInvoiceView },
  { path: '/:unknownPath(.*)*', name: 'not-found', component: NotFoundView },
]
