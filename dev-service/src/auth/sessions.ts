import type { Millis, Session, Store, User } from '../store.ts';
import { SESSION_TOKEN_PREFIX, newToken, tokenKey } from './tokens.ts';

/** A sign-in lasts 12 hours; a refresh swaps the token but keeps the end. */
export const SESSION_LIFETIME_MS = 12 * 60 * 60 * 1000;

/**
 * After a refresh the old token keeps working this long, so requests that were already on their way with it are
 * not refused (which would sign the user out).
 */
export const RETIRED_TOKEN_GRACE_MS = 60 * 1000;

/** Reason codes that end a session; the app shows a notice for each. */
export type EndReason = 'revoked' | 'expired' | 'user disabled' | 'account disabled' | 'plan expired';

export type TokenLookup =
  | { readonly kind: 'unknown' }
  | { readonly kind: 'found'; readonly session: Session };

export function issueSession(store: Store, user: User, now: Millis): { token: string; session: Session } {
  const session: Session = {
    id: store.newId('ses'),
    userId: user.id,
    createdAt: now,
    expiresAt: now + SESSION_LIFETIME_MS,
    revoked: false,
  };
  store.sessions.set(session.id, session);
  const token = newToken(SESSION_TOKEN_PREFIX);
  store.sessionTokens.set(tokenKey(token), { sessionId: session.id, retiredAt: null });
  return { token, session };
}

/** Gives the session a new token; the one used for the refresh is retired. */
export function rotateSessionToken(store: Store, session: Session, usedToken: string, now: Millis): string {
  const used = store.sessionTokens.get(tokenKey(usedToken));
  if (used && used.retiredAt === null) used.retiredAt = now;
  const token = newToken(SESSION_TOKEN_PREFIX);
  store.sessionTokens.set(tokenKey(token), { sessionId: session.id, retiredAt: null });
  return token;
}

/** Finds the session a token belongs to; a token retired longer ago than the grace time is unknown. */
export function lookupToken(store: Store, token: string, now: Millis): TokenLookup {
  const entry = store.sessionTokens.get(tokenKey(token));
  if (!entry) return { kind: 'unknown' };
  if (entry.retiredAt !== null && now - entry.retiredAt > RETIRED_TOKEN_GRACE_MS) return { kind: 'unknown' };
  const session = store.sessions.get(entry.sessionId);
  return session ? { kind: 'found', session } : { kind: 'unknown' };
}

export function revokeSession(session: Session): void {
  session.revoked = true;
}

export function revokeSessionsOfUser(store: Store, userId: string): number {
  let count = 0;
  for (const session of store.sessions.values()) {
    if (session.userId === userId && !session.revoked) {
      session.revoked = true;
      count += 1;
    }
  }
  return count;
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
