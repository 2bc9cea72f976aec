import type { Millis, Session, Store, User } from '../store.ts';
import { SESSION_TOKEN_PREFIX, newToken, tokenKey } from './tokens.ts';

/** A sign-in lasts 12 hours; a refresh swaps the token but keeps the end. */
export const SESSION_LIFETIME_MS = 12 * 60 * 60 * 1000;

/**
 * After a refresh the old token keeps working this long, so requests that were already on their way with it are
 * not refused (which would sign the user out).
 */
export const RETIRED_TOKEN_GRACE_MS = 60 * 1000;

/**
 * A user may hold this many usable sessions (one per device that stays signed in); a new sign-in beyond it ends
 * the oldest. Ended sessions are kept (so their tokens answer "revoked" or "expired") up to a record limit.
 */
export const MAX_SESSIONS_PER_USER = 20;
export const MAX_SESSION_RECORDS_PER_USER = 50;
/** A session keeps at most this many retired tokens in their grace; the oldest goes first. */
export const MAX_RETIRED_TOKENS_PER_SESSION = 4;
/** Sessions that ran out this long ago are dropped at start. */
export const ENDED_SESSIONS_KEPT_MS = 24 * 60 * 60 * 1000;

/** Reason codes that end a session; the app shows a notice for each. */
export type EndReason = 'revoked' | 'expired' | 'user disabled' | 'account disabled' | 'plan expired';

export type TokenLookup =
  | { readonly kind: 'unknown' }
  /** `retired`: a refresh already replaced this token; it still works for requests during its grace. */
  | { readonly kind: 'found'; readonly session: Session; readonly retired: boolean };

function isEnded(session: Session, now: Millis): boolean {
  return session.revoked || now >= session.expiresAt;
}

/**
 * Keeps a user's sessions within the limits before a new one is added: the oldest usable ones beyond
 * `MAX_SESSIONS_PER_USER - 1` are revoked, the oldest records beyond `MAX_SESSION_RECORDS_PER_USER - 1` dropped.
 * Answers the ids of the sessions that ended, whose live feeds must close.
 */
function makeRoomForSession(store: Store, user: User, now: Millis): string[] {
  const own = [...store.sessions.values()].filter((session) => session.userId === user.id);
  own.sort((a, b) => a.createdAt - b.createdAt || a.id.localeCompare(b.id));
  const usable = own.filter((session) => !isEnded(session, now));
  const ended: string[] = [];
  for (const session of usable.slice(0, Math.max(0, usable.length - (MAX_SESSIONS_PER_USER - 1)))) {
    revokeSession(store, session);
    ended.push(session.id);
  }
  for (const session of own.slice(0, Math.max(0, own.length - (MAX_SESSION_RECORDS_PER_USER - 1)))) {
    store.dropSession(session.id);
  }
  return ended;
}

/** Starts a session for the user; `ended` names older sessions that made room for it (see the limits above). */
export function issueSession(store: Store, user: User, now: Millis): { token: string; session: Session; ended: string[] } {
  return store.transaction(() => {
    const ended = makeRoomForSession(store, user, now);
    const session: Session = {
      id: store.newId('ses'),
      userId: user.id,
      createdAt: now,
      expiresAt: now + SESSION_LIFETIME_MS,
      revoked: false,
    };
    store.saveSession(session);
    const token = newToken(SESSION_TOKEN_PREFIX);
    store.saveSessionToken(tokenKey(token), { sessionId: session.id, retiredAt: null });
    return { token, session, ended };
  });
}

/**
 * Gives the session a new token; the one used for the refresh is retired. Retired tokens past their grace, and the
 * oldest beyond `MAX_RETIRED_TOKENS_PER_SESSION`, are dropped, so a session never piles up tokens.
 */
export function rotateSessionToken(store: Store, session: Session, usedToken: string, now: Millis): string {
  return store.transaction(() => {
    const usedKey = tokenKey(usedToken);
    const used = store.sessionTokens.get(usedKey);
    if (used && used.retiredAt === null) {
      used.retiredAt = now;
      store.saveSessionToken(usedKey, used);
    }
    const retired = [...store.sessionTokens]
      .filter(([, entry]) => entry.sessionId === session.id && entry.retiredAt !== null)
      .sort(([, a], [, b]) => (b.retiredAt ?? 0) - (a.retiredAt ?? 0));
    retired.forEach(([hash, entry], index) => {
      const pastGrace = now - (entry.retiredAt ?? now) > RETIRED_TOKEN_GRACE_MS;
      if (pastGrace || index >= MAX_RETIRED_TOKENS_PER_SESSION) store.dropSessionToken(hash);
    });
    const token = newToken(SESSION_TOKEN_PREFIX);
    store.saveSessionToken(tokenKey(token), { sessionId: session.id, retiredAt: null });
    return token;
  });
}

/** Finds the session a token belongs to; a token retired longer ago than the grace time is unknown. */
export function lookupToken(store: Store, token: string, now: Millis): TokenLookup {
  const entry = store.sessionTokens.get(tokenKey(token));
  if (!entry) return { kind: 'unknown' };
  if (entry.retiredAt !== null && now - entry.retiredAt > RETIRED_TOKEN_GRACE_MS) return { kind: 'unknown' };
  const session = store.sessions.get(entry.sessionId);
  return session ? { kind: 'found', session, retired: entry.retiredAt !== null } : { kind: 'unknown' };
}

export function revokeSession(store: Store, session: Session): void {
  if (session.revoked) return;
  session.revoked = true;
  store.saveSession(session);
}

export function revokeSessionsOfUser(store: Store, userId: string): number {
  return store.transaction(() => {
    let count = 0;
    for (const session of [...store.sessions.values()]) {
      if (session.userId === userId && !session.revoked) {
        revokeSession(store, session);
        count += 1;
      }
    }
    return count;
  });
}

/** Drops sessions that ran out more than `ENDED_SESSIONS_KEPT_MS` ago and retired tokens past their grace. */
export function pruneSessions(store: Store, now: Millis): void {
  store.transaction(() => {
    for (const session of [...store.sessions.values()]) {
      if (now - session.expiresAt > ENDED_SESSIONS_KEPT_MS) store.dropSession(session.id);
    }
    for (const [hash, entry] of [...store.sessionTokens]) {
      if (entry.retiredAt !== null && now - entry.retiredAt > RETIRED_TOKEN_GRACE_MS) store.dropSessionToken(hash);
    }
  });
}

/**
 * Why a session may not be used now, or null when it may. The account's state is checked before the user's:
 * when the whole account is off, that is what the person needs to hear.
 */
export function sessionEndReason(store: Store, session: Session, now: Millis): EndReason | null {
  if (session.revoked) return 'revoked';
  if (now >= session.expiresAt) return 'expired';
  const user = store.users.get(session.userId);
  if (!user) return 'revoked';
  return userBlockReason(store, user, now);
}

/** Why this user may not use the service now (account off, plan ended, user off), or null. */
export function userBlockReason(
  store: Store,
  user: User,
  now: Millis,
): 'user disabled' | 'account disabled' | 'plan expired' | null {
  if (user.accountId !== null) {
    const account = store.accounts.get(user.accountId);
    if (!account || account.disabled) return 'account disabled';
    if (account.planEndsAt !== null && now >= account.planEndsAt) return 'plan expired';
  }
  if (user.disabled) return 'user disabled';
  return null;
}
