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
// A reset waits this long at most for the writer's short transactions to let it in.
db.pragma('busy_timeout = 200');
const timer = setInterval(() => {
  try {
    db.pragma('wal_checkpoint(PASSIVE)');
  } catch (error) {
    parentPort.postMessage({ failed: String(error && error.message) });
  }
}, workerData.everyMs);
parentPort.on('message', (message) => {
  if (message === 'reset') {
    try {
      // With nobody reading, passive passes copy the whole log back without holding the writer up (the second one
      // what was written during the first); the log is then emptied with only a few pages left to copy while the
      // writer waits.
      db.pragma('wal_checkpoint(PASSIVE)');
      db.pragma('wal_checkpoint(PASSIVE)');
      const [result] = db.pragma('wal_checkpoint(TRUNCATE)');
      parentPort.postMessage({ reset: result.busy === 0 });
    } catch (error) {
      parentPort.postMessage({ reset: false, failed: String(error && error.message) });
    }
    return;
  }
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
  private resets: ((done: boolean) => void)[] = [];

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

  /**
   * Copies the whole log back and empties it; answers whether it could. Only while nobody reads (the read pool
   * keeps its workers idle meanwhile): a passive checkpoint never gets past the oldest reader, and with reads and
   * writes going on all the time the log would otherwise grow without end, making every read slower as it grows.
   * The writer waits for it, a few milliseconds.
   */
  reset(): Promise<boolean> {
    const worker = this.worker;
    if (!worker) return Promise.resolve(false);
    return new Promise((resolve) => {
      this.resets.push(resolve);
      worker.postMessage('reset');
    });
  }

  private start(): void {
    const worker = new Worker(CHECKPOINTER, {
      eval: true,
      workerData: { file: this.file, driver: createRequire(import.meta.url).resolve('better-sqlite3'), everyMs: CHECKPOINT_EVERY_MS, priority: BACKGROUND_PRIORITY },
    });
    worker.unref();
    this.worker = worker;
    worker.on('message', (message: { failed?: string; reset?: boolean }) => {
      if (message.failed !== undefined) this.report(`dev-service: checkpoint of the database log failed: ${message.failed}`);
      if (message.reset !== undefined) this.resets.shift()?.(message.reset);
    });
    worker.on('error', (error) => this.report(`dev-service: the checkpoint thread failed: ${error.message}`));
    worker.on('exit', () => {
      this.worker = null;
      for (const answer of this.resets.splice(0)) answer(false);
      // Without it the log would grow for as long as the service runs.
      if (!this.closed) this.start();
    });
  }
}
