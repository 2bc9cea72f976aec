import { MAX_RETIRED_TOKENS_PER_SESSION } from '../auth/sessions.ts';
import type { Millis, Session, Store } from '../store.ts';

/** The only version of the earlier JSON state file; a file with another version is not read. */
export const SAVED_STATE_VERSION = 1;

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
 * What the earlier JSON state file kept: the sessions, and what can be turned on and off for users and accounts
 * (and the end of an account's plan). Read once, to carry it into the database.
 */
export interface SavedState {
  readonly version: number;
  /** How far test mode moved the service's time; without it, sessions ended by moving the clock would come back. */
  readonly clockOffsetMs: number;
  readonly users: readonly { readonly id: string; readonly disabled: boolean }[];
  readonly accounts: readonly { readonly id: string; readonly disabled: boolean; readonly planEndsAt: Millis | null }[];
  readonly sessions: readonly SavedSession[];
}

/**
 * Puts a saved state over the records in the store. Records of users, accounts or sessions the store does not have
 * are skipped; of a session's tokens only the current one and the newest retired ones are taken. Answers how many
 * sessions were taken over.
 */
export function applyState(store: Store, saved: SavedState): number {
  return store.transaction(() => {
    for (const entry of saved.users) {
      const user = store.users.get(entry.id);
      if (!user) continue;
      user.disabled = entry.disabled;
      store.saveUser(user);
    }
    for (const entry of saved.accounts) {
      const account = store.accounts.get(entry.id);
      if (!account) continue;
      account.disabled = entry.disabled;
      account.planEndsAt = entry.planEndsAt;
      store.saveAccount(account);
    }
    let restored = 0;
    for (const { tokens, ...fields } of saved.sessions) {
      if (!store.users.has(fields.userId) || store.sessions.has(fields.id)) continue;
      const session: Session = { ...fields };
      store.reserveId(session.id);
      store.saveSession(session);
      const current = tokens.filter((token) => token.retiredAt === null);
      const retired = tokens
        .filter((token) => token.retiredAt !== null)
        .sort((a, b) => (b.retiredAt ?? 0) - (a.retiredAt ?? 0))
        .slice(0, MAX_RETIRED_TOKENS_PER_SESSION);
      for (const token of [...current, ...retired]) {
        if (!store.sessionTokens.has(token.hash)) {
          store.saveSessionToken(token.hash, { sessionId: session.id, retiredAt: token.retiredAt });
        }
      }
      restored += 1;
    }
    return restored;
  });
}
