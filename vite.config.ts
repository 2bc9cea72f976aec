import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

const here = fileURLToPath(new URL('.', import.meta.url));
const settings = JSON.parse(readFileSync(`${here}build-settings.json`, 'utf8')) as Record<string, unknown>;
// The native build may point a build at another service; the JSON file stays the default.
const serviceBaseUrl = process.env.QUILLON_SERVICE_BASE_URL || (settings.serviceBaseUrl as string);

const shared = {
  productName: settings.productName,
  displayName: settings.displayName,
  version: process.env.QUILLON_VERSION || settings.version,
  appId: settings.appId,
  serviceBaseUrl,
};

export default defineConfig({
  root: `${here}assets`,
  base: '/',
  publicDir: false,
  plugins: [react()],
  define: { __QUILLON_SETTINGS__: JSON.stringify(shared) },
  build: {
    outDir: process.env.QUILLON_UI_OUT || `${here}build/ui-dist`,
    emptyOutDir: true,
    // One script and one style sheet: the archive serves exactly what the start document names.
    modulePreload: { polyfill: false },
    cssCodeSplit: false,
    rollupOptions: {
      output: {
        codeSplitting: false,
        // The start document names its style sheet like its script: index-{hash}.
        assetFileNames: (asset) =>
          asset.names.some((n) => n.endsWith('.css')) ? 'assets/index-[hash][extname]' : 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    root: here,
    environment: 'jsdom',
    include: ['ui/**/*.test.{ts,tsx}'],
    setupFiles: [`${here}ui/test-setup.ts`],
    benchmark: { include: ['ui/**/*.bench.ts'] },
  },
});
