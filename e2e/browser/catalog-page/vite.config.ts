// A page for the browser tests and the item search benchmark only: the catalog pickers and the event kit's webhook
// field on the real catalog, built like the app (production mode, same plugins) into the app's output folder, so
// it is served from the same origin. It never goes into the archive the host packs.
import { fileURLToPath } from 'node:url';
import { mergeConfig } from 'vite';
import appConfig from '../../../vite.config.ts';

const here = fileURLToPath(new URL('.', import.meta.url));

export default mergeConfig(appConfig, {
  root: here,
  build: { emptyOutDir: false, rollupOptions: { input: `${here}catalog-check.html` } },
});
