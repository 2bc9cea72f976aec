import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { failureText, isAbortError, request } from './request.ts';
import { useSession } from './session-context.ts';

/** What a screen shows of one load: the answer and the failure are kept apart. */
export interface Loaded<T> {
  /** The last answer for the current key; undefined until the first one arrives (and again after a key change). */
  readonly data: T | undefined;
  /** The text of the last failed load; null after a success. An abandoned load never sets it. */
  readonly error: string | null;
  /** A load for the current key is on its way. */
  readonly loading: boolean;
  /** Loads again now (after a change, say), keeping what is shown meanwhile; resolves once the newest load settled. */
  reload: () => Promise<void>;
  /** The "Try again" of the `ErrorBanner`: clears the error and loads again. */
  retry: () => void;
}

export interface LoadOptions {
  /** Loads again every so many milliseconds while the window is visible. */
  pollMs?: number;
  /** Keeps the previous key's answer on show while the new key loads (a list narrowed by a search, say). */
  keepWhileLoading?: boolean;
}

interface LoadState<T> {
  key: string | null;
  data: T | undefined;
  error: string | null;
  loading: boolean;
}

interface InFlight {
  controller: AbortController;
  done: Promise<void>;
}

function freshState<T>(key: string | null, data: T | undefined): LoadState<T> {
  return { key, data, error: null, loading: key !== null };
}

/**
 * Loads what `key` names with `load`: on entry, whenever the key changes, every `pollMs` while the window is
 * visible, and on `reload`. The newest load wins: starting one aborts the one before (through the signal given to
 * `load`), and leaving the screen aborts the last. A null key loads nothing. `load` may change every render; the
 * key says when the answer is something else.
 */
export function useLoad<T>(key: string | null, load: (signal: AbortSignal) => Promise<T>, options: LoadOptions = {}): Loaded<T> {
  const { pollMs, keepWhileLoading = false } = options;
  const [state, setState] = useState<LoadState<T>>(() => freshState<T>(key, undefined));
  let shown = state;
  if (state.key !== key) {
    // A new key starts afresh in this very render, so an answer or error of the old key never shows with it.
    shown = freshState(key, keepWhileLoading ? state.data : undefined);
    setState(shown);
  }

  const latestLoad = useRef(load);
  useLayoutEffect(() => {
    latestLoad.current = load;
  });
  const inFlight = useRef<InFlight | null>(null);

  // Sends a load; the caller has marked the state as loading.
  const send = useCallback((): Promise<void> => {
    if (key === null) return Promise.resolve();
    inFlight.current?.controller.abort();
    const controller = new AbortController();
    const { signal } = controller;
    const settled = new Promise<T>((resolve) => resolve(latestLoad.current(signal))).then(
      (data) => {
        if (signal.aborted) return;
        setState((previous) => (previous.key === key ? { key, data, error: null, loading: false } : previous));
      },
      (failure: unknown) => {
        if (signal.aborted || isAbortError(failure)) return;
        const error = failureText(failure);
        setState((previous) => (previous.key === key ? { ...previous, error, loading: false } : previous));
      },
    );
    const entry: InFlight = {
      controller,
      // Overtaken by a newer load: the caller waits for that one instead.
      done: settled.then(() => {
        const newer = inFlight.current;
        return signal.aborted && newer !== null && newer !== entry ? newer.done : undefined;
      }),
    };
    inFlight.current = entry;
    return entry.done;
  }, [key]);

  const start = useCallback((): Promise<void> => {
    setState((previous) => (previous.key !== key || previous.loading ? previous : { ...previous, loading: true }));
    return send();
  }, [key, send]);

  useEffect(() => {
    if (key === null) return;
    // A new key is already marked as loading (in the render that brought it).
    void send();
    let missed = false;
    const timer =
      pollMs === undefined
        ? null
        : setInterval(() => {
            // A hidden window is not polled; it catches up the moment it shows again.
            if (document.hidden) missed = true;
            else void start();
          }, pollMs);
    const onVisibility = () => {
      if (document.hidden || !missed) return;
      missed = false;
      void start();
    };
    if (timer !== null) document.addEventListener('visibilitychange', onVisibility);
    return () => {
      if (timer !== null) clearInterval(timer);
      document.removeEventListener('visibilitychange', onVisibility);
      inFlight.current?.controller.abort();
      inFlight.current = null;
    };
  }, [key, pollMs, send, start]);

  const retry = useCallback(() => {
    setState((previous) => (previous.error === null ? previous : { ...previous, error: null }));
    void start();
  }, [start]);

  return { data: shown.data, error: shown.error, loading: shown.loading, reload: start, retry };
}

/**
 * GET `path` from the service as the screen's data (see `useLoad`). Build the path with `servicePath`/`withQuery`;
 * null loads nothing (an id not chosen yet). A 401 signs out like every request.
 */
export function useServiceData<T>(path: string | null, options: LoadOptions = {}): Loaded<T> {
  const { session } = useSession();
  return useLoad<T>(
    path,
    async (signal) => {
      if (!session || path === null) throw new Error('You are signed out.');
      return (await request<T>(session, 'GET', path, undefined, { signal })) as T;
    },
    options,
  );
}
