// The read worker, for the pool's tests: a job for the account "crash" ends the thread, one for "hang" never answers.

import { parentPort } from 'node:worker_threads';

parentPort?.on('message', (request: { args: readonly unknown[] }) => {
  const accountId = (request.args[0] as { accountId?: string } | undefined)?.accountId;
  if (accountId === 'crash') process.exit(1);
  if (accountId === 'hang') for (;;);
});
await import('../src/store/read-worker.ts');
