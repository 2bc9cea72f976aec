import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { failureText, isAbortError, request, type HttpMethod, type RequestOptions } from './request.ts';
import { useSession } from './session-context.ts';

/** A screen's changes: which are running, and why the last one failed. */
export interface ServiceActions {
  /** The names of the operations now running; each control asks for its own. */
  readonly running: ReadonlySet<string>;
  /** The text of the last failed operation; cleared when the next one starts. */
  readonly error: string | null;
  /**
   * Sends one request as the operation `name`, then runs `onSuccess` (usually a reload) and waits for it. Fails with
   * the request's failure, so the control that started it can go back as it was. While `name` runs, running it
   * again gives the same promise instead of a second request. `options.version` names the record's version the change
   * was made from.
   */
  run: <T = unknown>(name: string, method: HttpMethod, path: string, body?: unknown, options?: Pick<RequestOptions, 'version'>) => Promise<T | undefined>;
  clearError: () => void;
}

/** Runs a screen's changes through `request`; `onSuccess` runs after each one that succeeded. */
export function useServiceAction(onSuccess?: () => unknown): ServiceActions {
  const { session } = useSession();
  const latest = useRef({ session, onSuccess });
  useEffect(() => {
    latest.current = { session, onSuccess };
  });
  const [running, setRunning] = useState<ReadonlySet<string>>(() => new Set());
  const [error, setError] = useState<string | null>(null);
  const pending = useRef(new Map<string, Promise<unknown>>());
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const mark = useCallback((name: string, on: boolean) => {
    setRunning((previous) => {
      if (previous.has(name) === on) return previous;
      const next = new Set(previous);
      if (on) next.add(name);
      else next.delete(name);
      return next;
    });
  }, []);

  const run = useCallback(
    <T,>(name: string, method: HttpMethod, path: string, body?: unknown, options: Pick<RequestOptions, 'version'> = {}): Promise<T | undefined> => {
      const already = pending.current.get(name);
      if (already) return already as Promise<T | undefined>;
      setError(null);
      mark(name, true);
      const operation = (async () => {
        // Registered below before anything here can end it.
        await Promise.resolve();
        const { session: current } = latest.current;
        try {
          if (!current) throw new Error('You are signed out.');
          const answer = await request<T>(current, method, path, body, options);
          try {
            await latest.current.onSuccess?.();
          } catch {
            // The change went through; a reload that fails shows its own error.
          }
          return answer;
        } catch (failure) {
          // A screen left meanwhile shows nothing; an abandoned call is no failure.
          if (mounted.current && !isAbortError(failure)) setError(failureText(failure));
          throw failure;
        } finally {
          pending.current.delete(name);
          if (mounted.current) mark(name, false);
        }
      })();
      pending.current.set(name, operation);
      return operation;
    },
    [mark],
  );

  const clearError = useCallback(() => setError(null), []);
  return useMemo(() => ({ running, error, run, clearError }), [running, error, run, clearError]);
}
