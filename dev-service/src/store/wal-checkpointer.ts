import { createRequire } from 'node:module';
import { Worker } from 'node:worker_threads';
import type { SqliteDatabase } from './database.ts';
import { BACKGROUND_PRIORITY } from './read-pool.ts';

/** Pages of the log the writer copies back itself when it is emptied (see `emptyLog`): a few milliseconds. */
const SMALL_REST_PAGES = 256;

/** How often the write-ahead log is copied back into the database file. */
const CHECKPOINT_EVERY_MS = 1_000;

// Plain JavaScript: it needs only the SQLite driver, not the TypeScript loader.
const CHECKPOINTER = `
const { parentPort, workerData } = require('node:worker_threads');
require('node:os').setPriority(workerData.priority);
const Database = require(workerData.driver);
const db = new Database(workerData.file, { fileMustExist: true });
const MAX_PASSES = 20;
const SMALL_REST_PAGES = workerData.smallRestPages;
const timer = setInterval(() => {
  try {
    db.pragma('wal_checkpoint(PASSIVE)');
  } catch (error) {
    parentPort.postMessage({ failed: String(error && error.message) });
  }
}, workerData.everyMs);
parentPort.on('message', (message) => {
  if (message === 'backfill') {
    try {
      // With nobody reading, a passive pass copies the log back as far as the writer has gone, without holding it
      // up; the passes after it copy what was written meanwhile, until what is left is small.
      let left = Infinity;
      for (let pass = 0; pass < MAX_PASSES && left > SMALL_REST_PAGES; pass += 1) {
        const [result] = db.pragma('wal_checkpoint(PASSIVE)');
        left = result.busy === 0 ? result.log - result.checkpointed : Infinity;
      }
      parentPort.postMessage({ backfilled: left <= SMALL_REST_PAGES });
    } catch (error) {
      parentPort.postMessage({ backfilled: false, failed: String(error && error.message) });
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
  private backfills: ((done: boolean) => void)[] = [];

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
   * Copies the log back until little is left; answers whether it could. Only while nobody reads (the
   * read pool keeps its workers idle meanwhile): a passive checkpoint never gets past the oldest reader. See
   * `emptyLog`.
   */
  backfill(): Promise<boolean> {
    const worker = this.worker;
    if (!worker) return Promise.resolve(false);
    return new Promise((resolve) => {
      this.backfills.push(resolve);
      worker.postMessage('backfill');
    });
  }

  private start(): void {
    const worker = new Worker(CHECKPOINTER, {
      eval: true,
      workerData: { file: this.file, smallRestPages: SMALL_REST_PAGES, driver: createRequire(import.meta.url).resolve('better-sqlite3'), everyMs: CHECKPOINT_EVERY_MS, priority: BACKGROUND_PRIORITY },
    });
    worker.unref();
    this.worker = worker;
    worker.on('message', (message: { failed?: string; backfilled?: boolean }) => {
      if (message.failed !== undefined) this.report(`dev-service: checkpoint of the database log failed: ${message.failed}`);
      if (message.backfilled !== undefined) this.backfills.shift()?.(message.backfilled);
    });
    worker.on('error', (error) => this.report(`dev-service: the checkpoint thread failed: ${error.message}`));
    worker.on('exit', () => {
      this.worker = null;
      for (const answer of this.backfills.splice(0)) answer(false);
      // Without it the log would grow for as long as the service runs.
      if (!this.closed) this.start();
    });
  }
}

/**
 * Empties the write-ahead log while nobody reads. The checkpoint thread copies it back while the writer goes on, until
 * little is left; the writer's own connection then copies the rest: it is the only writer, so it never waits, and
 * nothing else ever holds its writes up (an exclusive checkpoint from the other thread did, and changes failed as
 * "database is locked" when that took long). With the whole log in the file, readers read the file alone, and the
 * next commit starts the log afresh (and cuts the file back to its size limit, `journal_size_limit`).
 */
export async function emptyLog(checkpointer: WalCheckpointer, writer: SqliteDatabase): Promise<boolean> {
  if (!(await checkpointer.backfill())) return false;
  const [result] = writer.pragma('wal_checkpoint(PASSIVE)') as { busy: number; log: number; checkpointed: number }[];
  return result !== undefined && result.busy === 0 && result.log === result.checkpointed;
}
