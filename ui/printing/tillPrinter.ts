import { inject, type InjectionKey } from 'vue'
import { invoke } from '../store/bridge'
import { LocalStore } from '../store/LocalStore'
import { SqlBridge } from '../store/SqlBridge'
import { createPrinterService, type PrinterService } from './printerService'
import { createPrintJobs } from './printJobs'

let service: PrinterService | undefined

/** The till's one printer service, over the host's bridge and the till's database. */
export function tillPrinter(): PrinterService {
  service ??= createPrinterService({
    invoke,
    store: LocalStore,
    jobs: createPrintJobs({
      execute: async (query, values) => SqlBridge.execute(await LocalStore.init(), query, values),
      select: async <Row>(query: string, values?: readonly unknown[]) =>
        SqlBridge.select<Row>(await LocalStore.init(), query, values),
    }),
  })
  return service
}

export const printerServiceKey: InjectionKey<PrinterService> = Symbol('printerService')

/** The printer service a screen works with: the provided one (tests), else the till's. */
export function usePrinterService(): PrinterService {
  return inject(printerServiceKey, null) ?? tillPrinter()
}
