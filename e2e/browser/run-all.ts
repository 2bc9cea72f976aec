// Runs the browser test files one after another against one UI build: the build is made once for a port chosen
// here, and every suite that starts its local service with `localStack` starts it on that port (the files run one
// at a time, so the port is free again for the next). Building once per file cost most of the suite's time.
//
//   npm run test:e2e                       every file
//   npm run test:e2e -- e2e/browser/x.test.ts …   the files given

import { spawn } from 'node:child_process';
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { buildUi, freePort, repoRoot, sharedUiEnv } from './harness.ts';

const given = process.argv.slice(2);
const here = path.join(repoRoot, 'e2e/browser');
const files = given.length
  ? given
  : readdirSync(here)
      .filter((name) => name.endsWith('.test.ts'))
      .sort()
      .map((name) => path.join('e2e/browser', name));

const port = await freePort();
const ui = await buildUi(`http://127.0.0.1:${port}`);
let code = 1;
try {
  code = await new Promise<number>((resolve, reject) => {
    const child = spawn(process.execPath, ['--import', 'tsx', '--test', '--test-concurrency=1', ...files], {
      cwd: repoRoot,
      stdio: 'inherit',
      env: { ...process.env, [sharedUiEnv.port]: String(port), [sharedUiEnv.dir]: ui.dir },
    });
    child.once('error', reject);
    child.once('exit', (exit, signal) => resolve(exit ?? (signal ? 1 : 0)));
  });
} finally {
  await ui.remove();
}
process.exit(code);
