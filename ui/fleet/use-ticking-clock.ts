import { useEffect, useState } from 'react';

/**
 * A clock for countdowns: the current time, advanced every second while `active`, standing still otherwise. It is
 * brought up to date the moment it starts again, so a countdown never shows from a stale time.
 */
export function useTickingClock(active: boolean): number {
  const [clock, setClock] = useState(() => Date.now());
  const [wasActive, setWasActive] = useState(active);
  if (active !== wasActive) {
    setWasActive(active);
    // Read now, in the render that starts the countdown, so its first figure is already current.
    // eslint-disable-next-line react-hooks/purity
    if (active) setClock(Date.now());
  }
  useEffect(() => {
    if (!active) return;
    const timer = setInterval(() => setClock(Date.now()), 1_000);
    return () => clearInterval(timer);
  }, [active]);
  return clock;
}
