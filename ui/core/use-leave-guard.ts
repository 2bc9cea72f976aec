import { useCallback, useEffect, useState } from 'react';
import { addLeaveGuard, navigate } from './hash-router.ts';

export interface LeaveQuestion {
  /** Where the user wanted to go while leaving was refused; null while nobody asks. */
  readonly destination: string | null;
  /** Stays on the screen. */
  stay: () => void;
  /** Goes where the user wanted, dropping what is unsaved. */
  leave: () => void;
}

/** While `active` (unsaved changes), leaving the screen asks first; the caller shows the question. */
export function useLeaveGuard(active: boolean): LeaveQuestion {
  const [destination, setDestination] = useState<string | null>(null);
  useEffect(() => {
    if (!active) return;
    return addLeaveGuard((to) => {
      setDestination(to);
      return false;
    });
  }, [active]);
  const stay = useCallback(() => setDestination(null), []);
  const leave = useCallback(() => {
    setDestination(null);
    if (destination !== null) navigate(destination, { force: true });
  }, [destination]);
  return { destination: active ? destination : null, stay, leave };
}
