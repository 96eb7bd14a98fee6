import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'

const uiRoot = fileURLToPath(new URL('.', import.meta.url))

// The host embeds whatever lands in outDir; CMake passes its own folder with --outDir.
export default defineConfig({
  root: uiRoot,
  base: '/',
  plugins: [vue()],
  build: {
    outDir: fileURLToPath(new URL('../build/ui-dist', import.meta.url)),
    emptyOutDir: true,
    assetsInlineLimit: 0,
  },
})
