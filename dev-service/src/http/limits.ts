import { HttpError } from './errors.ts';
import { asideOfChanges } from '../store/write-gate.ts';

/** How much each key (a session, an account) may hold at once. */
export class Slots {
  private readonly held = new Map<string, number>();

  constructor(readonly cap: number) {}

  /** Takes one for `key`; false when it already holds `cap` (unless `anyway`). */
  tryTake(key: string, anyway = false): boolean {
    const now = this.held.get(key) ?? 0;
    if (now >= this.cap && !anyway) return false;
    this.held.set(key, now + 1);
    return true;
  }

  holds(key: string): number {
    return this.held.get(key) ?? 0;
  }

  release(key: string): void {
    const now = this.held.get(key) ?? 0;
    if (now <= 1) this.held.delete(key);
    else this.held.set(key, now - 1);
  }
}

export interface Caps {
  readonly perSession: number;
  readonly perAccount: number;
  /**
   * A session holding none may always take one, over the account's cap: one person's first search or save never
   * waits for the rest of the account (its scripts, say). The account's total stays bounded by its sessions.
   */
  readonly firstPerSession?: boolean;
}

/** Heavy reads (log, player and ledger searches, wipe previews) running at once. */
export const HEAVY_READ_CAPS: Caps = { perSession: 4, perAccount: 12, firstPerSession: true };
/** Open live-feed sockets. The app opens one per window. */
export const LIVE_SOCKET_CAPS: Caps = { perSession: 10, perAccount: 100 };
/** Seconds a refused caller is asked to wait. */
export const HEAVY_RETRY_AFTER_S = 1;
export const LIVE_RETRY_AFTER_S = 15;

export const LIMIT_TEXTS = {
  sessionBusy: 'Too many lists and searches are loading at once. Try again in a moment.',
  accountBusy: 'Your account has too many lists and searches loading at once. Try again in a moment.',
  sessionSockets: 'Too many windows are connected with this sign-in. Close one and try again.',
  accountSockets: 'Too many windows of your account are connected. Close one and try again.',
} as const;

/**
 * How long a refusal waits before its 429 leaves: a caller that asks again at once, without waiting, cannot keep the
 * request thread busy refusing it.
 */
export const REFUSAL_DELAY_MS = 250;

/** The refusal, after that pause. */
export function refusedAfterPause(refusal: unknown): Promise<never> {
  // A refused change commits nothing: it does not keep the log from being emptied meanwhile.
  return asideOfChanges(new Promise((_resolve, reject) => setTimeout(() => reject(refusal instanceof Error ? refusal : new Error(String(refusal))), REFUSAL_DELAY_MS)));
}

export function tooMany(message: string, retryAfterSeconds: number): HttpError {
  return new HttpError(429, message, { 'retry-after': String(retryAfterSeconds) });
}

/**
 * Caps on what one session and one account hold at once. `take` answers the release, or throws 429 with
 * Retry-After; an operator (no account) is capped per session only.
 */
export class SessionAndAccountLimits {
  private readonly sessions: Slots;
  private readonly accounts: Slots;
  private readonly firstPerSession: boolean;

  constructor(
    caps: Caps,
    private readonly texts: { readonly session: string; readonly account: string },
    private readonly retryAfterSeconds: number,
  ) {
    this.sessions = new Slots(caps.perSession);
    this.accounts = new Slots(caps.perAccount);
    this.firstPerSession = caps.firstPerSession ?? false;
  }

  take(sessionId: string, accountId: string | null): () => void {
    const first = this.firstPerSession && this.sessions.holds(sessionId) === 0;
    if (!this.sessions.tryTake(sessionId)) throw tooMany(this.texts.session, this.retryAfterSeconds);
    if (accountId !== null && !this.accounts.tryTake(accountId, first)) {
      this.sessions.release(sessionId);
      throw tooMany(this.texts.account, this.retryAfterSeconds);
    }
    let released = false;
    return () => {
      if (released) return;
      released = true;
      this.sessions.release(sessionId);
      if (accountId !== null) this.accounts.release(accountId);
    };
  }
}

/**
 * Changes (any request but a read) under way at once: from their arrival until their answer has left, once on disk.
 * The app sends one save at a time; a script that sends many at once waits its turn instead of making every other
 * request of the service wait behind its queue.
 */
export const CHANGE_CAPS: Caps = { perSession: 8, perAccount: 16, firstPerSession: true };
export const CHANGE_RETRY_AFTER_S = 1;
export const CHANGE_LIMIT_TEXTS = {
  session: 'Too many changes are being saved at once. Try again in a moment.',
  account: 'Your account has too many changes being saved at once. Try again in a moment.',
} as const;
