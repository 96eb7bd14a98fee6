/**
 * What the host's window asks the page, since the host holds no business rules: how many sales
 * are still queued, for its close question. Found as `window.__TILLORA_PAGE__`.
 */
export interface HostQuestions {
  queuedSales(): Promise<number>
}

declare global {
  interface Window {
    __TILLORA_PAGE__?: HostQuestions
  }
}

/** Puts the answers where the host looks for them; `count` reads the queue from the store. */
export function answerHostQuestions(
  count: () => Promise<number>,
  target: { __TILLORA_PAGE__?: HostQuestions } = window,
): void {
  Object.defineProperty(target, '__TILLORA_PAGE__', {
    value: Object.freeze({ queuedSales: count }),
    enumerable: true,
    // A page that starts again in the same window (as the tests do) puts its own answers there.
    configurable: true,
  })
}
