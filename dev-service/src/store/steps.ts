import { asideOfChanges } from './write-gate.ts';

/** How long work is cut into steps; the defaults suit the service, tests cut finer. */
export interface StepOptions {
  /** Lets other work run between two steps; default: a rest twice as long as the step took (see `inSteps`). */
  readonly pause?: () => Promise<void>;
  readonly stepMs?: number;
  /** Records in the first batch. */
  readonly batch?: number;
  /** Records in a batch at most. */
  readonly most?: number;
}

/** The time a step may take before other requests get their turn. */
export const STEP_MS = 5;
/** Small: a record may be big (a wallet's thousands of playtime entries), and a first batch of 25 wallets took 60 ms
 * under load. Batches double from there while they are quick. */
const FIRST_BATCH = 4;
const MOST_BATCH = 100;

/** One batch of a pass: up to `limit` records after the last batch's; `done` once nothing is left. */
export type Batch = (limit: number) => { counted: number; done: boolean };

/** A rest between steps twice as long as the step took: the pass never takes more than about a third of the request
 * thread, whatever else it has to do. */
const rest = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, Math.max(1, Math.round(2 * ms))));

/**
 * Runs a pass in steps: batches in one transaction while the step's time allows another, then a rest; until
 * nothing is left; answers what the batches counted. Records differ a lot in size (a wallet may hold thousands of
 * playtime entries), so the batch follows how long the last one took, and a step ends before a batch that would
 * overrun it.
 */
export async function inSteps(
  transaction: <T>(fn: () => T) => T,
  batch: Batch,
  { pause, stepMs = STEP_MS, batch: first = FIRST_BATCH, most = Math.max(first, MOST_BATCH) }: StepOptions = {},
): Promise<number> {
  let total = 0;
  let size = first;
  for (;;) {
    const started = performance.now();
    const done = transaction(() => {
      for (;;) {
        const before = performance.now();
        const result = batch(size);
        total += result.counted;
        if (result.done) return true;
        const took = performance.now() - before;
        // A step of 0 ms (tests) is one batch of the size asked for.
        if (stepMs > 0 && took > stepMs / 2) size = Math.max(1, Math.floor(size / 2));
        else if (stepMs > 0 && took < stepMs / 8) size = Math.min(most, size * 2);
        if (performance.now() - started + took >= stepMs) return false;
      }
    });
    if (done) return total;
    // Resting commits nothing: the log may be emptied meanwhile (see `WriteGate`).
    await asideOfChanges(pause ? pause() : rest(performance.now() - started));
  }
}
