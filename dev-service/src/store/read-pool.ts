import { Worker } from 'node:worker_threads';
import { runReadJob, type ReadJobArgs, type ReadJobName, type ReadJobResult, type ReadStores } from './read-jobs.ts';

/** A job sent to a read worker. */
export interface WorkerRequest {
  readonly id: number;
  readonly name: ReadJobName;
  readonly args: readonly unknown[];
  /** Changes whenever log entries were deleted, so the worker drops the counts it cached. */
  readonly logsGeneration: number;
}

/** What a read worker sends back: that it is ready, or the answer to a job. */
export type WorkerReply = { readonly ready: true } | { readonly id: number; readonly result: unknown } | { readonly id: number; readonly error: string };

/** The read could not be answered: its worker ended (crashed, or ran past its time) or the service is closing. */
export class ReadUnavailableError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'ReadUnavailableError';
  }
}

export interface ReadPoolOptions {
  /** The database file the workers open read-only; null (a database in memory) runs every read on the caller's thread. */
  readonly file: string | null;
  readonly workers: number;
  /** Bumped whenever log entries are deleted. */
  readonly logsGeneration: () => number;
  /** A read running longer than this ends its worker (SQLite cannot be stopped otherwise) and fails. */
  readonly deadlineMs?: number;
  readonly report?: (line: string) => void;
  /** The worker's module; tests give one that can be made to crash. */
  readonly script?: URL;
}

export const READ_DEADLINE_MS = 30_000;
/** The nice value of the background threads (read workers, the checkpointer): below the request thread's. */
export const BACKGROUND_PRIORITY = 10;
/** A worker that needs more than this is ended and replaced rather than growing the process. */
const WORKER_HEAP_MB = 256;
const WORKER_SCRIPT = new URL('./read-worker.ts', import.meta.url);
// Workers do not inherit the TypeScript loader the service runs under: each registers it before loading its module.
const BOOT = `
const { workerData } = require('node:worker_threads');
import(workerData.loader).then(({ register }) => register()).then(() => import(workerData.script));
`;

interface Job {
  readonly id: number;
  readonly name: ReadJobName;
  readonly args: readonly unknown[];
  readonly resolve: (result: unknown) => void;
  readonly reject: (error: Error) => void;
}

interface Slot {
  readonly worker: Worker;
  ready: boolean;
  job: Job | null;
  deadline: NodeJS.Timeout | undefined;
}

/**
 * A few worker threads that run the heavy reads (log searches, player searches, ledger pages, wipe previews), each on
 * its own read-only connection. Reads wait in one queue per lane (an account), served in turn, so one account's
 * searches never hold the others back for long. A worker that crashes or runs past its time fails its read and is
 * replaced. Reads sent before the workers are ready wait for them; without a database file (or workers that
 * could not start) they run on the caller's thread.
 */
export class ReadPool {
  private readonly slots = new Set<Slot>();
  /** Queued jobs per lane; the map's order is the turn order. */
  private readonly lanes = new Map<string, Job[]>();
  private nextId = 1;
  private closed = false;
  /** No read starts while set (see `whileIdle`). */
  private paused = false;
  private readonly deadlineMs: number;
  private readonly script: URL;

  constructor(
    private readonly stores: ReadStores,
    private readonly options: ReadPoolOptions,
  ) {
    this.deadlineMs = options.deadlineMs ?? READ_DEADLINE_MS;
    this.script = options.script ?? WORKER_SCRIPT;
    if (options.file !== null) for (let i = 0; i < options.workers; i += 1) this.startWorker();
  }

  /** Resolves once every worker can take reads (tests, benchmarks). */
  async ready(): Promise<void> {
    while (!this.closed && [...this.slots].some((slot) => !slot.ready)) await new Promise((resolve) => setTimeout(resolve, 20));
  }

  run<K extends ReadJobName>(lane: string, name: K, ...args: ReadJobArgs<K>): Promise<ReadJobResult<K>> {
    if (this.closed) return Promise.reject(new ReadUnavailableError('closing'));
    if (this.slots.size === 0) {
      try {
        return Promise.resolve(runReadJob(this.stores, name, args));
      } catch (error) {
        return Promise.reject(error instanceof Error ? error : new Error(String(error)));
      }
    }
    return new Promise<ReadJobResult<K>>((resolve, reject) => {
      const job: Job = { id: this.nextId++, name, args, resolve: resolve as (result: unknown) => void, reject };
      const queue = this.lanes.get(lane);
      if (queue) queue.push(job);
      else this.lanes.set(lane, [job]);
      this.dispatch();
    });
  }

  /**
   * Runs `work` while no worker reads: reads asked for meanwhile wait in their lanes as usual; reads under way
   * finish first, for at most `waitMs` (else the work is left out and the answer is null).
   */
  async whileIdle<T>(work: () => Promise<T>, waitMs: number): Promise<T | null> {
    if (this.paused || this.closed) return null;
    this.paused = true;
    try {
      const deadline = performance.now() + waitMs;
      while ([...this.slots].some((slot) => slot.job !== null)) {
        if (performance.now() >= deadline) return null;
        await new Promise((resolve) => setTimeout(resolve, 5));
      }
      return await work();
    } finally {
      this.paused = false;
      this.dispatch();
    }
  }

  /** Ends the workers; reads still waiting fail. */
  async close(): Promise<void> {
    this.closed = true;
    for (const queue of this.lanes.values()) for (const job of queue) job.reject(new ReadUnavailableError('closing'));
    this.lanes.clear();
    await Promise.all(
      [...this.slots].map((slot) => {
        slot.worker.ref();
        return slot.worker.terminate();
      }),
    );
  }

  private startWorker(): void {
    const worker = new Worker(BOOT, {
      eval: true,
      workerData: { file: this.options.file, script: this.script.href, loader: import.meta.resolve('tsx/esm/api') },
      resourceLimits: { maxOldGenerationSizeMb: WORKER_HEAP_MB },
    });
    // A worker keeps the process alive only while it runs a read; close() ends them.
    worker.unref();
    const slot: Slot = { worker, ready: false, job: null, deadline: undefined };
    this.slots.add(slot);
    worker.on('message', (reply: WorkerReply) => this.answered(slot, reply));
    worker.on('error', (error) => this.options.report?.(`dev-service: a read worker failed: ${error.message}`));
    worker.on('exit', () => this.ended(slot));
  }

  private answered(slot: Slot, reply: WorkerReply): void {
    if ('ready' in reply) {
      slot.ready = true;
    } else if (slot.job?.id === reply.id) {
      const job = slot.job;
      slot.job = null;
      slot.worker.unref();
      clearTimeout(slot.deadline);
      if ('error' in reply) job.reject(new Error(reply.error));
      else job.resolve(reply.result);
    }
    this.dispatch();
  }

  private ended(slot: Slot): void {
    this.slots.delete(slot);
    clearTimeout(slot.deadline);
    slot.job?.reject(new ReadUnavailableError('the read worker ended'));
    if (this.closed) return;
    // One that never got ready would fail again: the reads then run on the caller's thread.
    if (slot.ready) this.startWorker();
    if (this.slots.size === 0) this.drainInline();
  }

  /** Sends queued jobs to idle workers, one lane after another. */
  private dispatch(): void {
    if (this.paused) return;
    for (const slot of this.slots) {
      if (!slot.ready || slot.job !== null) continue;
      const job = this.takeNext();
      if (!job) return;
      slot.job = job;
      slot.worker.ref();
      slot.deadline = setTimeout(() => void slot.worker.terminate(), this.deadlineMs);
      slot.deadline.unref();
      const request: WorkerRequest = { id: job.id, name: job.name, args: job.args, logsGeneration: this.options.logsGeneration() };
      slot.worker.postMessage(request);
    }
  }

  private takeNext(): Job | undefined {
    for (const [lane, queue] of this.lanes) {
      const job = queue.shift();
      this.lanes.delete(lane);
      // The lane goes to the back of the turn order.
      if (queue.length > 0) this.lanes.set(lane, queue);
      if (job) return job;
    }
    return undefined;
  }

  private drainInline(): void {
    for (let job = this.takeNext(); job; job = this.takeNext()) {
      try {
        job.resolve(runReadJob(this.stores, job.name, job.args as never));
      } catch (error) {
        job.reject(error instanceof Error ? error : new Error(String(error)));
      }
    }
  }
}
