// A read worker: runs the heavy reads on its own read-only connection to the service's database file, so the
// request thread never waits for them. Write-ahead logging lets it read while the service writes.

import { setPriority } from 'node:os';
import { parentPort, workerData } from 'node:worker_threads';
import Database from 'better-sqlite3';
import type { HistoryHost } from './history.ts';
import { LogStore } from './logs.ts';
import { PlayerStore } from './players.ts';
import { runReadJob, type ReadStores } from './read-jobs.ts';
import { BACKGROUND_PRIORITY, type WorkerReply, type WorkerRequest } from './read-pool.ts';
import { WalletStore } from './wallets.ts';
import { WipeStore } from './wipe.ts';

const port = parentPort;
if (port === null) throw new Error('read-worker.ts runs as a worker thread only');

const { file } = workerData as { file: string };
// This thread only (a thread's priority is its own): when the CPUs are short, the request thread goes first.
setPriority(BACKGROUND_PRIORITY);
const db = new Database(file, { readonly: true, fileMustExist: true });
db.pragma('busy_timeout = 2000');

const refuse = (): never => {
  throw new Error('A read worker does not write.');
};
// The read methods never reach the writer's side of the host.
const readOnly = { transaction: refuse, newId: refuse } as unknown as HistoryHost;
const logs = new LogStore(db, readOnly);
const stores: ReadStores = { logs, players: new PlayerStore(db, readOnly), wallets: new WalletStore(db, readOnly, logs), wipes: new WipeStore(db, readOnly) };
let logsGeneration = 0;

port.on('message', (request: WorkerRequest) => {
  // Entries were deleted since the counts were cached: they may count some that are gone.
  if (request.logsGeneration !== logsGeneration) {
    logs.clear();
    logsGeneration = request.logsGeneration;
  }
  let reply: WorkerReply;
  try {
    reply = { id: request.id, result: runReadJob(stores, request.name, request.args as never) };
  } catch (error) {
    reply = { id: request.id, error: error instanceof Error ? error.message : String(error) };
  }
  port.postMessage(reply);
});
port.postMessage({ ready: true } satisfies WorkerReply);
