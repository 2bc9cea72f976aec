import { RETIRED_TOKEN_GRACE_MS } from '../auth/sessions.ts';
import type { Clock } from '../clock.ts';
import type { Millis, Session, Store } from '../store.ts';

/** Bumped when the layout changes; a file with another version is not read. */
export const SAVED_STATE_VERSION = 1;

/** Sessions that ran out this long ago are left out of the file, so it does not grow without end. */
export const ENDED_SESSIONS_KEPT_MS = 24 * 60 * 60 * 1000;

export interface SavedToken {
  /** Hex SHA-256 of the token; the token itself is never written. */
  readonly hash: string;
  readonly retiredAt: Millis | null;
}

export interface SavedSession {
  readonly id: string;
  readonly userId: string;
  readonly createdAt: Millis;
  readonly expiresAt: Millis;
  readonly revoked: boolean;
  readonly tokens: readonly SavedToken[];
}

/**
 * What outlives a restart: the sessions, and what can be turned on and off for users and accounts (and the end of
 * an account's plan). Everything else is built from the demo data again.
 */
export interface SavedState {
  readonly version: number;
  /** How far test mode moved the service's time; without it, sessions ended by moving the clock would come back. */
  readonly clockOffsetMs: number;
  readonly users: readonly { readonly id: string; readonly disabled: boolean }[];
  readonly accounts: readonly { readonly id: string; readonly disabled: boolean; readonly planEndsAt: Millis | null }[];
  readonly sessions: readonly SavedSession[];
}

function tokensBySession(store: Store, now: Millis): Map<string, SavedToken[]> {
  const bySession = new Map<string, SavedToken[]>();
  for (const [hash, entry] of store.sessionTokens) {
    // A token retired longer ago than the grace time is refused already; it need not be kept.
    if (entry.retiredAt !== null && now - entry.retiredAt > RETIRED_TOKEN_GRACE_MS) continue;
    const list = bySession.get(entry.sessionId) ?? [];
    list.push({ hash, retiredAt: entry.retiredAt });
    bySession.set(entry.sessionId, list);
  }
  return bySession;
}

/** The part of the store that a restart keeps. */
export function captureState(store: Store, clock: Clock): SavedState {
  const now = clock.now();
  const tokens = tokensBySession(store, now);
  const sessions: SavedSession[] = [];
  for (const session of store.sessions.values()) {
    const own = tokens.get(session.id);
    if (!own || now - session.expiresAt > ENDED_SESSIONS_KEPT_MS) continue;
    sessions.push({ ...session, tokens: own });
  }
  return {
    version: SAVED_STATE_VERSION,
    clockOffsetMs: clock.offset(),
    users: [...store.users.values()].map((user) => ({ id: user.id, disabled: user.disabled })),
    accounts: [...store.accounts.values()].map((account) => ({
      id: account.id,
      disabled: account.disabled,
      planEndsAt: account.planEndsAt,
    })),
    sessions,
  };
}

/**
 * Puts saved state over freshly loaded demo data. Records of users, accounts or sessions the demo data no longer
 * has are skipped. Answers how many sessions were restored.
 */
export function applyState(store: Store, saved: SavedState): number {
  for (const entry of saved.users) {
    const user = store.users.get(entry.id);
    if (user) user.disabled = entry.disabled;
  }
  for (const entry of saved.accounts) {
    const account = store.accounts.get(entry.id);
    if (!account) continue;
    account.disabled = entry.disabled;
    account.planEndsAt = entry.planEndsAt;
  }
  let restored = 0;
  for (const { tokens, ...fields } of saved.sessions) {
    if (!store.users.has(fields.userId) || store.sessions.has(fields.id)) continue;
    const session: Session = { ...fields };
    store.reserveId(session.id);
    store.sessions.set(session.id, session);
    for (const token of tokens) store.sessionTokens.set(token.hash, { sessionId: session.id, retiredAt: token.retiredAt });
    restored += 1;
  }
  return restored;
}
