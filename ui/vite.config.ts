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
  // The first script stays one file, libraries included: split into library chunks, Chromium
  // ran it in half the main-thread time, but WebKit spent twice the CPU time before the dashboard.
  build: {
    outDir: fileURLToPath(new URL('../build/ui-dist', import.meta.url)),
    emptyOutDir: true,
    assetsInlineLimit: 0,
  },
})
