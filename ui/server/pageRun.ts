/**
 * Values that live only for the current run of the page. The host page may provide the warehouse
 * name; the login screen sets the user name.
 */
export interface PageRunValues {
  __POS_USER_NAME__?: string
  __POS_WAREHOUSE_NAME__?: string
}

export const pageRun = globalThis as PageRunValues
