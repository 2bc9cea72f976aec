import { readFileSync, readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import { startScreen } from './vite-plugins/start-screen.ts';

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
  supportAddress: settings.supportAddress,
};

const escapeHtml = (text: string) =>
  text.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c] ?? c);

// The start document's title is the product's display name from the build settings.
const displayNameInTitle: Plugin = {
  name: 'quillon-display-name',
  transformIndexHtml: (html) => html.replace('%QUILLON_DISPLAY_NAME%', escapeHtml(String(settings.displayName))),
};

// The game catalog (assets/ark: items, dinos, icons) goes into the output as it is, under ark/, so the archive ships
// it and the page fetches it from the app origin.
const catalogFiles: Plugin = {
  name: 'quillon-catalog-files',
  apply: 'build',
  generateBundle() {
    const folder = `${here}assets/ark`;
    for (const entry of readdirSync(folder, { recursive: true, withFileTypes: true })) {
      if (!entry.isFile()) continue;
      const file = `${entry.parentPath}/${entry.name}`;
      this.emitFile({ type: 'asset', fileName: `ark/${file.slice(folder.length + 1)}`, source: readFileSync(file) });
    }
  },
};

const define = { __QUILLON_SETTINGS__: JSON.stringify(shared) };

export default defineConfig({
  root: `${here}assets`,
  base: '/',
  publicDir: false,
  plugins: [react(), displayNameInTitle, catalogFiles, startScreen({ root: here, define, document: `${here}assets/index.html`, programModule: 'ui/mount-app.tsx' })],
  define,
  build: {
    outDir: process.env.QUILLON_UI_OUT || `${here}build/ui-dist`,
    emptyOutDir: true,
    // The start chunk holds the core, the frame and the sign-in screen; each subsystem's screens are chunks of their
    // own, with their style sheets, fetched from the archive (which packs every file of the build) when first opened.
    modulePreload: { polyfill: false },
    cssCodeSplit: true,
  },
  test: {
    root: here,
    environment: 'jsdom',
    include: ['ui/**/*.test.{ts,tsx}'],
    setupFiles: [`${here}ui/test-setup.ts`],
    benchmark: { include: ['ui/**/*.bench.ts'] },
  },
});
