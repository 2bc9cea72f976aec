import { spawn } from 'node:child_process';
import path from 'node:path';
import { repoRoot } from '../harness.ts';

/** Builds the catalog check page for a service at `baseUrl` into `outDir` beside the app (production mode). */
export function buildCatalogPage(outDir: string, baseUrl: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const child = spawn(
      process.execPath,
      [path.join(repoRoot, 'node_modules/vite/bin/vite.js'), 'build', '--logLevel', 'warn', '--config', 'e2e/browser/catalog-page/vite.config.ts'],
      { cwd: repoRoot, env: { ...process.env, QUILLON_SERVICE_BASE_URL: baseUrl, QUILLON_UI_OUT: outDir }, stdio: ['ignore', 'pipe', 'pipe'] },
    );
    let output = '';
    child.stdout.on('data', (chunk: Buffer) => (output += chunk.toString()));
    child.stderr.on('data', (chunk: Buffer) => (output += chunk.toString()));
    child.once('error', reject);
    child.once('exit', (code) => (code === 0 ? resolve() : reject(new Error(`the catalog check page did not build:\n${output}`))));
  });
}
