import type { Millis } from '../store.ts';

/** How many failed sign-ins a key may have in a row, and how fast that allowance comes back. */
export interface PaceRule {
  readonly burst: number;
  readonly everyMs: number;
}

/**
 * Failed sign-ins allowed per user name from one network address (5 at once, then one per 10 s: a guesser gets 6 a
 * minute, the right user at that address waits at most 10 s) and per address across names (20 at once, then one per
 * 2 s, for guesses spread over many names). A user name is never paced for everyone: someone else's guesses would
 * otherwise keep the right token refused on the user's own computer for as long as they go on guessing. Only
 * failures count, so signing in again and again with the right token is never slowed down.
 */
export const SIGN_IN_PACE = {
  perUser: { burst: 5, everyMs: 10_000 },
  perAddress: { burst: 20, everyMs: 2_000 },
} as const satisfies Record<string, PaceRule>;

/** Keys beyond this many are cleaned out (those with their allowance back in full), so a flood cannot fill the memory. */
const MAX_KEYS = 10_000;

interface Bucket {
  readonly rule: PaceRule;
  allowance: number;
  at: Millis;
}

/** Token buckets of failed sign-in attempts. Kept in memory: a restart gives everyone their allowance back. */
export class SignInPacing {
  private readonly buckets = new Map<string, Bucket>();

  /** Keys of an attempt: its user name (in lower case, as names are matched) at its address, and its address. */
  static keysOf(username: string, address: string | null): [string, PaceRule][] {
    const from = address ?? '';
    const keys: [string, PaceRule][] = [[`user:${username.toLowerCase()}@${from}`, SIGN_IN_PACE.perUser]];
    if (address) keys.push([`address:${address}`, SIGN_IN_PACE.perAddress]);
    return keys;
  }

  /** How long the attempt must wait (0: it may go ahead now). */
  waitMs(keys: readonly [string, PaceRule][], now: Millis): number {
    let wait = 0;
    for (const [key] of keys) {
      const bucket = this.buckets.get(key);
      if (!bucket) continue;
      const allowance = this.refilled(bucket, now);
      if (allowance < 1) wait = Math.max(wait, Math.ceil((1 - allowance) * bucket.rule.everyMs));
    }
    return wait;
  }

  /** Counts a failed attempt against each key. */
  failed(keys: readonly [string, PaceRule][], now: Millis): void {
    if (this.buckets.size > MAX_KEYS) this.dropFull(now);
    for (const [key, rule] of keys) {
      const bucket = this.buckets.get(key) ?? { rule, allowance: rule.burst, at: now };
      bucket.allowance = this.refilled(bucket, now) - 1;
      bucket.at = now;
      this.buckets.set(key, bucket);
    }
  }

  clear(): void {
    this.buckets.clear();
  }

  private refilled(bucket: Bucket, now: Millis): number {
    return Math.min(bucket.rule.burst, bucket.allowance + Math.max(0, now - bucket.at) / bucket.rule.everyMs);
  }

  private dropFull(now: Millis): void {
    for (const [key, bucket] of this.buckets) {
      if (this.refilled(bucket, now) >= bucket.rule.burst) this.buckets.delete(key);
    }
  }
}
