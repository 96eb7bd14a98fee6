import { fileURLToPath } from 'node:url'
import { configDefaults, defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'

// Two kinds of tests:
// - `*.test.ts`: pure units (node; a component test picks happy-dom with a
//   `// @vitest-environment happy-dom` line);
// - `*.host.test.ts`: against the real till in serve mode, started once for the run. They share
//   its database, so their files run one at a time.
const hostTests = '**/*.host.test.ts'

export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  cacheDir: fileURLToPath(new URL('../node_modules/.vite', import.meta.url)),
  plugins: [vue()],
  test: {
    projects: [
      {
        extends: true,
        test: {
          name: 'unit',
          include: ['**/*.test.ts'],
          exclude: [...configDefaults.exclude, hostTests],
        },
      },
      {
        extends: true,
        test: {
          name: 'host',
          include: [hostTests],
          globalSetup: ['./testing/serveHost.ts'],
          fileParallelism: false,
          hookTimeout: 60_000,
          testTimeout: 60_000,
        },
      },
    ],
  },
})
