// The service's answer to sign-in and refresh, kept whole as received.

export interface SessionUser {
  username: string;
  admin: boolean;
  owner: boolean;
  permissions: string[];
  serverIds: string[] | null;
}

export interface SessionAccount {
  name: string;
  maxUsers?: number;
  [field: string]: unknown;
}

export interface Session {
  session: string;
  expiresAt: string;
  me: {
    user: SessionUser;
    account: SessionAccount | null;
  };
}

/** The remembered sign-in; an empty token means only the user name is still remembered. */
export interface SavedSignIn {
  username: string;
  token: string;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Checks the fields every screen relies on, so a damaged record is treated as none instead of breaking a screen. */
export function isSession(value: unknown): value is Session {
  if (!isRecord(value) || typeof value.session !== 'string' || typeof value.expiresAt !== 'string') return false;
  const me = value.me;
  if (!isRecord(me) || !isRecord(me.user) || typeof me.user.username !== 'string') return false;
  return me.account === null || me.account === undefined || isRecord(me.account);
}

export function isSavedSignIn(value: unknown): value is SavedSignIn {
  return isRecord(value) && typeof value.username === 'string' && typeof value.token === 'string';
}

function parseJson(text: string | null): unknown {
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

export function parseStoredSession(text: string | null): Session | null {
  const value = parseJson(text);
  return isSession(value) ? value : null;
}

export function parseStoredSavedSignIn(text: string | null): SavedSignIn | null {
  const value = parseJson(text);
  return isSavedSignIn(value) ? value : null;
}

/** Milliseconds until the session stops working (negative once past; NaN for an unreadable time). */
export function timeLeft(session: Session, now: number): number {
  return Date.parse(session.expiresAt) - now;
}

export function hasAccount(session: Session | null): boolean {
  return session !== null && session.me.account !== null && session.me.account !== undefined;
}
