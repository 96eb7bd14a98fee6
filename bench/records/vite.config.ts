import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vite'

// The page side of the records benchmark as one script that the driver runs in the window's page.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  publicDir: false,
  // Vue's bundle asks which build it is; the window's page has no `process` to ask.
  define: { 'process.env.NODE_ENV': JSON.stringify('production') },
  logLevel: 'warn',
  build: {
    lib: {
      entry: fileURLToPath(new URL('./page.ts', import.meta.url)),
      name: 'tilloraRecordsBench',
      formats: ['iife'],
      fileName: () => 'records-bench.js',
    },
    emptyOutDir: true,
  },
})
