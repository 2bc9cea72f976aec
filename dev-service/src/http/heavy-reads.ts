import type { AccountAuth } from '../auth/auth-context.ts';
import type { ReadJobArgs, ReadJobName, ReadJobResult } from '../store/read-jobs.ts';
import { ReadUnavailableError, type ReadPool } from '../store/read-pool.ts';
import { HttpError } from './errors.ts';
import { HEAVY_READ_CAPS, HEAVY_RETRY_AFTER_S, LIMIT_TEXTS, refusedAfterPause, SessionAndAccountLimits, type Caps } from './limits.ts';

export const UNAVAILABLE_TEXT = "This took too long or couldn't be finished. Try again.";

/**
 * The heavy reads of the routes: run off the request thread by the read pool, at most a few at once per session and
 * per account (429 with Retry-After beyond that, after a short pause), each account's in its own lane.
 */
export class HeavyReads {
  private readonly limits: SessionAndAccountLimits;

  constructor(
    private readonly pool: ReadPool,
    caps: Caps = HEAVY_READ_CAPS,
    /** What must be in the file before a worker reads it (the log's waiting search rows). */
    private readonly ready: (name: ReadJobName) => Promise<void> | null = () => null,
  ) {
    this.limits = new SessionAndAccountLimits(caps, { session: LIMIT_TEXTS.sessionBusy, account: LIMIT_TEXTS.accountBusy }, HEAVY_RETRY_AFTER_S);
  }

  async run<K extends ReadJobName>(auth: AccountAuth, name: K, ...args: ReadJobArgs<K>): Promise<ReadJobResult<K>> {
    let release: () => void;
    try {
      release = this.limits.take(auth.session.id, auth.account.id);
    } catch (refusal) {
      return refusedAfterPause(refusal);
    }
    try {
      const first = this.ready(name);
      if (first !== null) await first;
      return await this.pool.run(auth.account.id, name, ...args);
    } catch (error) {
      if (error instanceof ReadUnavailableError) throw new HttpError(503, UNAVAILABLE_TEXT, { 'retry-after': String(HEAVY_RETRY_AFTER_S) });
      throw error;
    } finally {
      release();
    }
  }
}
