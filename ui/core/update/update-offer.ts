import { useCallback, useEffect, useRef, useState } from 'react';
import { callCommand, isInsideHost } from '../host-bridge.ts';

// What update_check answers when a newer version exists.
export interface UpdateOffer {
  version: string;
  notes: string | null;
}

export const UPDATE_CHECK_INTERVAL_MS = 21_600_000; // 6 hours

function asOffer(value: unknown): UpdateOffer | null {
  if (!value || typeof value !== 'object') return null;
  const { version, notes } = value as { version?: unknown; notes?: unknown };
  if (typeof version !== 'string' || version === '') return null;
  return { version, notes: typeof notes === 'string' ? notes : null };
}

export interface UpdateState {
  offer: UpdateOffer | null;
  dismissed: boolean;
  installing: boolean;
  error: string | null;
  dismiss: () => void;
  install: () => void;
}

/**
 * Asks the host for an update at start and every 6 hours (only inside the host). A check's answer replaces the
 * previous one; a failed check changes nothing. Dismissing hides the offer for the rest of the run.
 */
export function useUpdateOffer(): UpdateState {
  const [offer, setOffer] = useState<UpdateOffer | null>(null);
  const [dismissed, setDismissed] = useState(false);
  const [installing, setInstalling] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    if (!isInsideHost()) return undefined;
    const check = () => {
      callCommand('update_check').then(
        (answer) => {
          if (mounted.current) setOffer(asOffer(answer));
        },
        () => {
          // Silent: the next check runs six hours later.
        },
      );
    };
    check();
    const timer = window.setInterval(check, UPDATE_CHECK_INTERVAL_MS);
    return () => {
      mounted.current = false;
      window.clearInterval(timer);
    };
  }, []);

  const dismiss = useCallback(() => setDismissed(true), []);

  const install = useCallback(() => {
    setInstalling(true);
    setError(null);
    // On success the program ends while the new version starts, so only a failure comes back here.
    callCommand('update_install').catch((reason: unknown) => {
      if (!mounted.current) return;
      setInstalling(false);
      setError(reason instanceof Error ? reason.message : String(reason));
    });
  }, []);

  return { offer, dismissed, installing, error, dismiss, install };
}
