import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vite'

// The page side of the store benchmark as one script that the driver puts into a served page.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  publicDir: false,
  logLevel: 'warn',
  build: {
    lib: {
      entry: fileURLToPath(new URL('./page.ts', import.meta.url)),
      name: 'tilloraStoreBench',
      formats: ['iife'],
      fileName: () => 'store-bench.js',
    },
    emptyOutDir: true,
  },
})
