import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'

const uiRoot = fileURLToPath(new URL('.', import.meta.url))

// The host embeds whatever lands in outDir; CMake passes its own folder with --outDir.
export default defineConfig({
  root: uiRoot,
  base: '/',
  // Every component is written with <script setup>: leaving out the options API and the
  // devtools hooks is less of the first script to parse before the first screen.
  plugins: [vue({ features: { optionsAPI: false, prodDevtools: false } })],
  build: {
    outDir: fileURLToPath(new URL('../build/ui-dist', import.meta.url)),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    rolldownOptions: {
      output: {
        // The libraries come in chunks of their own, asked for by the page's head together with
        // the start-up code (modulepreload), so the browser fetches and compiles them side by
        // side instead of one long script.
        codeSplitting: {
          groups: [
            { name: 'vue', test: /[\\/]node_modules[\\/](@vue|vue|vue-router)[\\/]/ },
            { name: 'axios', test: /[\\/]node_modules[\\/]axios[\\/]/ },
          ],
        },
      },
    },
  },
})
