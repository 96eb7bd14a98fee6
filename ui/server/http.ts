import axios, { type AxiosInstance } from 'axios'

/**
 * The one HTTP client of the interface. Every call names its full address and its own time limit
 * (`timeLimits`), so no base address, time-out or interceptor is configured here.
 */
export const http: AxiosInstance = axios.create()

export function setJsonHeaders(client: AxiosInstance): void {
  client.defaults.headers.common['Accept'] = 'application/json'
  client.defaults.headers.common['Content-Type'] = 'application/json'
}

export function setBearerToken(client: AxiosInstance, token: string | null | undefined): void {
  if (token) client.defaults.headers.common['Authorization'] = `Bearer ${token}`
  else delete client.defaults.headers.common['Authorization']
}
