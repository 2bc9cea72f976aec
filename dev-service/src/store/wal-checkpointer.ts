import { createRequire } from 'node:module';
import { Worker } from 'node:worker_threads';
import { BACKGROUND_PRIORITY } from './read-pool.ts';

/** How often the write-ahead log is copied back into the database file. */
const CHECKPOINT_EVERY_MS = 1_000;

// Plain JavaScript: it needs only the SQLite driver, not the TypeScript loader.
const CHECKPOINTER = `
const { parentPort, workerData } = require('node:worker_threads');
require('node:os').setPriority(workerData.priority);
const Database = require(workerData.driver);
const db = new Database(workerData.file, { fileMustExist: true });
const timer = setInterval(() => {
  try {
    db.pragma('wal_checkpoint(PASSIVE)');
  } catch (error) {
    parentPort.postMessage(String(error && error.message));
  }
}, workerData.everyMs);
parentPort.once('message', () => {
  clearInterval(timer);
  db.close();
  parentPort.close();
});
`;

/**
 * Copies the write-ahead log back into the database file from a thread of its own. SQLite would do it in the commit
 * that grows the log past its limit, with two syncs on the request thread, and with the read workers always reading
 * it would try again on nearly every commit; the service's own connection therefore never checkpoints
 * (`wal_autocheckpoint = 0`). A passive checkpoint never waits for the writer or the readers.
 */
export class WalCheckpointer {
  private worker: Worker | null = null;
  private closed = false;

  constructor(
    private readonly file: string,
    private readonly report: (line: string) => void,
  ) {
    this.start();
  }

  async close(): Promise<void> {
    this.closed = true;
    const worker = this.worker;
    if (!worker) return;
    const ended = new Promise((resolve) => worker.once('exit', resolve));
    // Waited for, so it holds the process until it has closed its connection.
    worker.ref();
    worker.postMessage('stop');
    await ended;
  }

  private start(): void {
    const worker = new Worker(CHECKPOINTER, {
      eval: true,
      workerData: { file: this.file, driver: createRequire(import.meta.url).resolve('better-sqlite3'), everyMs: CHECKPOINT_EVERY_MS, priority: BACKGROUND_PRIORITY },
    });
    worker.unref();
    this.worker = worker;
    worker.on('message', (line: string) => this.report(`dev-service: checkpoint of the database log failed: ${line}`));
    worker.on('error', (error) => this.report(`dev-service: the checkpoint thread failed: ${error.message}`));
    worker.on('exit', () => {
      this.worker = null;
      // Without it the log would grow for as long as the service runs.
      if (!this.closed) this.start();
    });
  }
}
