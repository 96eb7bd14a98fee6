import axios, { AxiosError, type AxiosInstance, type InternalAxiosRequestConfig } from 'axios'

export interface SeenRequest {
  method: string
  url: string
  body: unknown
  headers: Record<string, unknown>
}

/**
 * A reply with a status and a body, no reply at all (a refused connection), or silence: the
 * server took the request and says nothing, so only the call's own time limit ends it.
 */
export type FakeReply = { status: number; body?: unknown } | 'no reply' | 'silence'

/** Waits out the call's time limit and fails as axios's browser transport does; never without one. */
function silence(config: InternalAxiosRequestConfig): Promise<never> {
  return new Promise((_answer, fail) => {
    const limit = config.timeout ?? 0
    if (limit <= 0) return
    setTimeout(
      () => fail(new AxiosError(`timeout of ${limit}ms exceeded`, AxiosError.ECONNABORTED, config)),
      limit,
    )
  })
}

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
      if (reply === 'silence') return silence(config)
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
