import { createRequire } from 'node:module';
import { Worker } from 'node:worker_threads';
import { BACKGROUND_PRIORITY } from './read-pool.ts';

/** Pages of the log left for the last pass, with changes held back (see `emptyLog`): a few milliseconds of copying. */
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
const pass = () => {
  try {
    const [result] = db.pragma('wal_checkpoint(PASSIVE)');
    // Frames the log holds; below zero when the pass could not look (another checkpoint ran). A log copied back
    // whole counts as empty: the next commit starts it afresh.
    if (result.log >= 0) parentPort.postMessage({ logFrames: result.log === result.checkpointed ? 0 : result.log });
  } catch (error) {
    parentPort.postMessage({ failed: String(error && error.message) });
  }
};
let timer = setInterval(pass, workerData.everyMs);
parentPort.on('message', (message) => {
  if (message === 'backfill') {
    // The rest is copied right after the answer (by this thread, or by the writer when overdue, whom a pass of this
    // thread at that moment would find busy).
    clearInterval(timer);
    timer = setInterval(pass, workerData.everyMs);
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
  if (message === 'finish') {
    try {
      const [result] = db.pragma('wal_checkpoint(PASSIVE)');
      parentPort.postMessage({ finished: result.busy === 0 && result.log === result.checkpointed });
    } catch (error) {
      parentPort.postMessage({ finished: false, failed: String(error && error.message) });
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
  private finishes: ((done: boolean) => void)[] = [];
  private frames = 0;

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

  /** Frames the log held at the last pass, about a second ago. */
  get logFrames(): number {
    return this.frames;
  }

  /** The log was emptied: the next commit starts it afresh, before this thread's next pass could say so. */
  noteEmptied(): void {
    this.frames = 0;
  }

  /**
   * Copies the log back until little is left; answers whether it could. Only while nobody reads (the
   * read pool keeps its workers idle meanwhile): a passive checkpoint never gets past the oldest reader. See
   * `emptyLog`.
   */
  backfill(): Promise<boolean> {
    return this.ask('backfill', this.backfills);
  }

  /** One more pass, which copies whatever is left and syncs the file; answers whether nothing was left after it. */
  finish(): Promise<boolean> {
    return this.ask('finish', this.finishes);
  }

  /** Answers arrive in the order asked: the thread does one thing at a time. */
  private ask(message: 'backfill' | 'finish', answers: ((done: boolean) => void)[]): Promise<boolean> {
    const worker = this.worker;
    if (!worker) return Promise.resolve(false);
    return new Promise((resolve) => {
      answers.push(resolve);
      worker.postMessage(message);
    });
  }

  private start(): void {
    const worker = new Worker(CHECKPOINTER, {
      eval: true,
      workerData: { file: this.file, smallRestPages: SMALL_REST_PAGES, driver: createRequire(import.meta.url).resolve('better-sqlite3'), everyMs: CHECKPOINT_EVERY_MS, priority: BACKGROUND_PRIORITY },
    });
    worker.unref();
    this.worker = worker;
    worker.on('message', (message: { failed?: string; backfilled?: boolean; finished?: boolean; logFrames?: number }) => {
      if (message.logFrames !== undefined) this.frames = message.logFrames;
      if (message.failed !== undefined) this.report(`dev-service: checkpoint of the database log failed: ${message.failed}`);
      if (message.backfilled !== undefined) this.backfills.shift()?.(message.backfilled);
      if (message.finished !== undefined) this.finishes.shift()?.(message.finished);
    });
    worker.on('error', (error) => this.report(`dev-service: the checkpoint thread failed: ${error.message}`));
    worker.on('exit', () => {
      this.worker = null;
      for (const answer of [...this.backfills.splice(0), ...this.finishes.splice(0)]) answer(false);
      // Without it the log would grow for as long as the service runs.
      if (!this.closed) this.start();
    });
  }
}

/** What emptying the log needs besides the checkpoint thread: changes held back, and the writer's change count. */
export interface LogWriter {
  /** Runs `work` while no change is under way and new ones wait (null: changes did not settle, see `WriteGate`). */
  hold<T>(work: () => Promise<T>): Promise<T | null>;
  /** Rows the writer has changed so far: a commit during the hold moves it. */
  changes(): number;
  /** Copies the rest of the log from the writer's own connection, on the request thread; answers whether it could. */
  copyRest(): boolean;
}

/**
 * Empties the write-ahead log while nobody reads. The checkpoint thread copies it back while the writer goes on, until
 * little is left; then, with changes held back (reads go on), it copies the rest and syncs the file. With the whole
 * log in the file, readers read the file alone, and the next commit starts the log afresh at the front of its file.
 * The request thread never copies or syncs: that took it 50 to 150 ms under load. Nor does anything else ever hold
 * the writer's lock (an exclusive checkpoint from the other thread did, and changes failed as "database is locked").
 * A commit that slips in meanwhile (a timer's, or a read's bookkeeping) leaves the log as it was, to be tried again.
 * Once `overdue` (changes never settled for long), the writer copies the rest itself: a pause of the request
 * thread, but the log stops growing.
 */
export async function emptyLog(checkpointer: WalCheckpointer, writer: LogWriter, overdue = false): Promise<boolean> {
  if (!(await checkpointer.backfill())) return false;
  const held = await writer.hold(async () => {
    const before = writer.changes();
    return (await checkpointer.finish()) && writer.changes() === before;
  });
  const emptied = held ?? (overdue && writer.copyRest());
  if (emptied) checkpointer.noteEmptied();
  return emptied;
}
