import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { postLogout, postRefresh, postSignIn, SignInError } from './auth-calls.ts';
import { readComputerName } from './computer-name.ts';
import { readDeviceId } from './device-id.ts';
import { deleteSecret, writeSecret } from './secret-store.ts';
import { isSafeBaseUrl, serviceBaseUrl, unsafeBaseUrlMessage } from './service-address.ts';
import { SessionContext, type SessionContextValue } from './session-context.ts';
import { readStoredSignIn, type StoredSignIn } from './stored-sign-in.ts';
import { timeLeft, type SavedSignIn, type Session } from './session-record.ts';
import { rememberStartKind } from './start-screen.ts';
import { accountDeletedNotice, registerSignOutHandler, signOutNotice } from './sign-out.ts';

export const idleLimitMs = 7_200_000;
export const refreshSpacingMs = 900_000;
export const expiryTimerCapMs = 2_147_000_000;

const activityEvents = ['pointerdown', 'pointermove', 'keydown', 'wheel'] as const;

function ignore(): void {
  // Store failures only mean that nothing is remembered.
}

/**
 * `stored` is what the start already read from the store (see stored-sign-in.ts); without it the provider reads it
 * itself and draws nothing until then.
 */
export function SessionProvider({
  children,
  backend = serviceBaseUrl,
  stored,
}: {
  children: ReactNode;
  backend?: string;
  stored?: StoredSignIn;
}) {
  const [ready, setReady] = useState(stored !== undefined);
  const [session, setSessionState] = useState<Session | null>(stored?.session ?? null);
  const [notice, setNotice] = useState<string | null>(null);
  const [saved, setSavedState] = useState<SavedSignIn | null>(stored?.saved ?? null);
  // Mirrors of the state for handlers that run between renders (timers, listeners, answers).
  const sessionRef = useRef<Session | null>(stored?.session ?? null);
  const savedRef = useRef<SavedSignIn | null>(stored?.saved ?? null);
  const lastRefreshAttempt = useRef(0);
  const refreshInFlight = useRef(false);

  const setSession = useCallback((next: Session | null) => {
    sessionRef.current = next;
    setSessionState(next);
  }, []);

  const setSaved = useCallback((next: SavedSignIn | null) => {
    savedRef.current = next;
    setSavedState(next);
  }, []);

  const endSession = useCallback(
    (text: string) => {
      setNotice(text);
      setSession(null);
    },
    [setSession],
  );

  // Restore once at start unless the start did; nothing is drawn until it is done, so the sign-in form never flashes.
  const restoredAtStart = useRef(stored !== undefined);
  useEffect(() => {
    if (restoredAtStart.current) return;
    let cancelled = false;
    void readStoredSignIn().then((restored) => {
      if (cancelled) return;
      setSession(restored.session);
      setSaved(restored.saved);
      setReady(true);
    });
    return () => {
      cancelled = true;
    };
  }, [setSession, setSaved]);

  // The next start hides the drawn blank form when it will resume a session or offer a saved sign-in.
  const resumes = session !== null || saved !== null;
  useEffect(() => {
    if (ready) rememberStartKind(resumes);
  }, [ready, resumes]);

  // Keep the stored session in step with the current one (an expired restore is deleted here too).
  useEffect(() => {
    if (!ready) return;
    if (session) writeSecret('session', JSON.stringify(session)).catch(ignore);
    else deleteSecret('session').catch(ignore);
  }, [ready, session]);

  useEffect(
    () =>
      registerSignOutHandler((reason) => {
        // Without a session there is nothing to end; a late refusal must not put a notice over a deliberate sign-out.
        if (sessionRef.current) endSession(signOutNotice(reason));
      }),
    [endSession],
  );

  // Expiry: the timer is capped because browsers fire longer timeouts at once; a capped timer re-arms.
  useEffect(() => {
    if (!session) return;
    let timer: ReturnType<typeof setTimeout>;
    const arm = () => {
      const left = Math.max(0, timeLeft(session, Date.now()));
      timer = setTimeout(() => {
        if (timeLeft(session, Date.now()) > 0) arm();
        else endSession(signOutNotice('expired'));
      }, Math.min(left, expiryTimerCapMs));
    };
    arm();
    return () => clearTimeout(timer);
  }, [session, endSession]);

  const refreshIfDue = useCallback(() => {
    const current = sessionRef.current;
    if (!current || refreshInFlight.current) return;
    if (Date.now() - lastRefreshAttempt.current <= refreshSpacingMs) return;
    refreshInFlight.current = true;
    // Counted before the call, so a failing service is not asked again for another 15 minutes.
    lastRefreshAttempt.current = Date.now();
    void postRefresh(backend, current.session).then((next) => {
      refreshInFlight.current = false;
      // Only replace the session that was refreshed: not one signed out or replaced meanwhile.
      if (next && sessionRef.current?.session === current.session) setSession(next);
    });
  }, [backend, setSession]);

  // Activity: input keeps the session alive (idle sign-out after 2 hours) and refreshes it now and then.
  const signedIn = session !== null;
  useEffect(() => {
    if (!signedIn) return;
    let lastInput = Date.now();
    let idleTimer: ReturnType<typeof setTimeout>;
    // One timer per quiet stretch instead of one per pointer move: it re-arms for whatever is left.
    const checkIdle = () => {
      const quiet = Date.now() - lastInput;
      if (quiet < idleLimitMs) {
        idleTimer = setTimeout(checkIdle, idleLimitMs - quiet);
        return;
      }
      const current = sessionRef.current;
      if (current) postLogout(backend, current.session);
      endSession(signOutNotice('idle'));
    };
    const onActivity = () => {
      lastInput = Date.now();
      refreshIfDue();
    };
    idleTimer = setTimeout(checkIdle, idleLimitMs);
    refreshIfDue();
    const options: AddEventListenerOptions = { passive: true, capture: true };
    for (const type of activityEvents) window.addEventListener(type, onActivity, options);
    return () => {
      clearTimeout(idleTimer);
      for (const type of activityEvents) window.removeEventListener(type, onActivity, options);
    };
  }, [signedIn, backend, refreshIfDue, endSession]);

  const login = useCallback(
    async (username: string, token: string, remember: boolean) => {
      if (!isSafeBaseUrl(backend)) throw new Error(unsafeBaseUrlMessage(backend));
      const deviceName = await readComputerName();
      let answer: Session;
      try {
        answer = await postSignIn(backend, { username, token, deviceId: readDeviceId(), deviceName });
      } catch (failure) {
        const remembered = savedRef.current;
        if (failure instanceof SignInError && failure.status === 401 && remembered && remembered.token === token) {
          // The remembered token stopped working: keep the name, forget the token.
          const kept = { username: remembered.username, token: '' };
          setSaved(kept);
          writeSecret('saved-sign-in', JSON.stringify(kept)).catch(ignore);
        }
        throw failure;
      }
      if (remember) {
        const next = { username, token };
        setSaved(next);
        writeSecret('saved-sign-in', JSON.stringify(next)).catch(ignore);
      } else if (savedRef.current) {
        setSaved(null);
        deleteSecret('saved-sign-in').catch(ignore);
      }
      setNotice(null);
      lastRefreshAttempt.current = Date.now();
      setSession(answer);
    },
    [backend, setSaved, setSession],
  );

  const logout = useCallback(() => {
    setNotice(null);
    const current = sessionRef.current;
    if (current) postLogout(backend, current.session);
    setSession(null);
  }, [backend, setSession]);

  const forgetSaved = useCallback(() => {
    setSaved(null);
    deleteSecret('saved-sign-in').catch(ignore);
  }, [setSaved]);

  const accountDeleted = useCallback(() => {
    setSaved(null);
    deleteSecret('saved-sign-in').catch(ignore);
    endSession(accountDeletedNotice);
  }, [setSaved, endSession]);

  const value = useMemo<SessionContextValue>(
    () => ({ session, notice, backend, saved, login, logout, forgetSaved, accountDeleted }),
    [session, notice, backend, saved, login, logout, forgetSaved, accountDeleted],
  );

  if (!ready) return null;
  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}
