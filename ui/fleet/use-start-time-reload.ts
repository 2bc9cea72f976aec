import { useEffect, useLayoutEffect, useRef } from 'react';

/** How long after a pending start's time the page looks again, so the service has moved the bot on. */
export const startReloadDelayMs = 300;

/** Calls `onPassed` once the earliest pending start has passed, plus a short grace; nothing without one. */
export function useStartTimeReload(earliest: number | null, onPassed: () => void): void {
  const callback = useRef(onPassed);
  useLayoutEffect(() => {
    callback.current = onPassed;
  });
  useEffect(() => {
    if (earliest === null) return;
    const timer = setTimeout(() => callback.current(), Math.max(0, earliest - Date.now()) + startReloadDelayMs);
    return () => clearTimeout(timer);
  }, [earliest]);
}
