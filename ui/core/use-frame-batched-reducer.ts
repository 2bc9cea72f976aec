import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';

/**
 * A reducer whose actions take effect at once but reach the screen once per animation frame: a busy live feed then
 * draws once per frame however many messages arrived in it, and the drawing lands in the frame it was made for.
 * While the page is hidden, frames stop and so does drawing; the state keeps up and shows when the page does.
 */
export function useFrameBatchedReducer<S, A>(
  reducer: (state: S, action: A) => S,
  initial: S,
  /** Told of each change as it happens, before it is drawn. */
  onChange?: (previous: S, next: S) => void,
): [S, (action: A) => void] {
  const [shown, setShown] = useState(initial);
  const latest = useRef(initial);
  const changed = useRef(onChange);
  useLayoutEffect(() => {
    changed.current = onChange;
  });
  const frame = useRef<number | null>(null);
  const mounted = useRef(false);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      if (frame.current !== null) cancelAnimationFrame(frame.current);
      frame.current = null;
    };
  }, []);

  const dispatch = useCallback(
    (action: A) => {
      // Gone from the screen: nothing to keep up with.
      if (!mounted.current) return;
      const previous = latest.current;
      const next = reducer(previous, action);
      if (next === previous) return;
      latest.current = next;
      changed.current?.(previous, next);
      if (frame.current !== null) return;
      frame.current = requestAnimationFrame(() => {
        frame.current = null;
        // Drawn now, inside this frame, rather than in a task after it.
        flushSync(() => setShown(latest.current));
      });
    },
    [reducer],
  );
  return [shown, dispatch];
}
