// The one thing the interface needs from the host: run a command, get its answer or its error.
export interface Transport {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>
}

// What the host places into every page of the interface origin before the page's code runs.
export interface HostBridge {
  serverUrl?: string
  /** Serve mode started for a test with a fixed offline reference number; never in a window. */
  testReferenceDraw?: number
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>
}

declare global {
  interface Window {
    __TILLORA__?: HostBridge
  }
}
