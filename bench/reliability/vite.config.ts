import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vite'

// The trials are TypeScript that shares the till's own store code and the browser tests'
// fixtures; Vite bundles them into one Node script (packages stay imports).
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  publicDir: false,
  logLevel: 'warn',
  build: {
    ssr: fileURLToPath(new URL('./main.ts', import.meta.url)),
    target: 'node20',
    emptyOutDir: true,
    rollupOptions: { output: { entryFileNames: 'trials.mjs' } },
  },
})
