import axios, { AxiosError, type AxiosInstance, type InternalAxiosRequestConfig } from 'axios'

export interface SeenRequest {
  method: string
  url: string
  body: unknown
  headers: Record<string, unknown>
}

/** A reply with a status and a body, or no reply at all. */
export type FakeReply = { status: number; body?: unknown } | 'no reply'

/**
 * An HTTP client whose transport is a function: everything above the transport (defaults,
 * headers, JSON bodies, status checks) is axios's own.
 */
export function fakeHttp(answer: (request: SeenRequest) => FakeReply | Promise<FakeReply>): {
  client: AxiosInstance
  requests: SeenRequest[]
} {
  const requests: SeenRequest[] = []
  const client = axios.create({
    adapter: async (config: InternalAxiosRequestConfig) => {
      const request: SeenRequest = {
        method: (config.method ?? 'get').toUpperCase(),
        url: config.url ?? '',
        body: typeof config.data === 'string' ? JSON.parse(config.data) : config.data,
        headers: config.headers.toJSON(),
      }
      requests.push(request)
      const reply = await answer(request)
      // The descriptions a browser transport gives; the screens show them as they are.
      if (reply === 'no reply')
        throw new AxiosError('Network Error', AxiosError.ERR_NETWORK, config)
      const response = {
        data: reply.body,
        status: reply.status,
        statusText: '',
        headers: {},
        config,
      }
      if (config.validateStatus?.(reply.status) ?? true) return response
      throw new AxiosError(
        `Request failed with status code ${reply.status}`,
        AxiosError.ERR_BAD_RESPONSE,
        config,
        null,
        response,
      )
    },
  })
  return { client, requests }
}
