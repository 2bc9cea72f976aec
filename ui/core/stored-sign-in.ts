import { readSecret } from './secret-store.ts';
import { parseStoredSavedSignIn, parseStoredSession, timeLeft, type SavedSignIn, type Session } from './session-record.ts';

/** Left by an older version of the program; its session is not trusted any more. */
const legacySessionKey = 'quillon.session.v1';

/** What this computer keeps between runs: the session (none once expired) and the remembered sign-in. */
export interface StoredSignIn {
  session: Session | null;
  saved: SavedSignIn | null;
}

/**
 * Reads the store once at start. The start begins this before the program's script has run, so the store's answer
 * and the script arrive together and the first screen is drawn in the program's first commit. Never rejects: a
 * failing store means nothing is remembered.
 */
export async function readStoredSignIn(now: () => number = Date.now): Promise<StoredSignIn> {
  try {
    localStorage.removeItem(legacySessionKey);
  } catch {
    // Storage disabled: there is nothing to remove.
  }
  const [storedSession, storedSaved] = await Promise.all([
    readSecret('session').catch(() => null),
    readSecret('saved-sign-in').catch(() => null),
  ]);
  const session = parseStoredSession(storedSession);
  return { session: session && timeLeft(session, now()) > 0 ? session : null, saved: parseStoredSavedSignIn(storedSaved) };
}
