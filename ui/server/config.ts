import { hostServerUrl } from '../store/bridge'

/** Where hq listens when the host names no other address for the run. */
export const BUILT_IN_SERVER_ADDRESS = 'http://127.0.0.1:8787'

/** The interface's configuration: `path` is the back-office base address, published at start-up. */
export const config: { path?: string } = {}

/** The run's address handed over by the host (its --server flag), else the built-in one. */
export function defaultServerAddress(): string {
  return hostServerUrl() || BUILT_IN_SERVER_ADDRESS
}

/** The base address as it stands now, followed by the API's version prefix. */
export function currentApiRoot(): string {
  return (config.path || defaultServerAddress()) + '/api/v1'
}
