import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { failureText, request } from './request.ts';
import { useSession } from './session-context.ts';

/** An edit form's record: what the service holds, what the user is changing, and the save between them. */
export interface WorkingCopy<T> {
  /** The newest saved value known: loaded, or the answer of the last save. */
  readonly saved: T | undefined;
  /** What the form shows and edits; undefined until the first value is there. */
  readonly copy: T | undefined;
  /** The normalised copy differs from the saved value (by value, so an edit undone by hand is not dirty). */
  readonly dirty: boolean;
  /** A newer saved value arrived (someone else saved) while the copy was dirty; the copy was kept. */
  readonly changedElsewhere: boolean;
  readonly saving: boolean;
  /** The service's text of the last failed save; cleared when the next save starts or the copy is reverted. */
  readonly error: string | null;
  edit: (change: (copy: T) => T) => void;
  /** Puts the saved value back into the copy. */
  revert: () => void;
  /** Sends the normalised copy; on failure nothing is lost and `error` says why. */
  save: () => Promise<void>;
}

export interface WorkingCopyOptions<T> {
  /** Where Save sends the copy. */
  path: string;
  /** PUT unless given. */
  method?: 'PUT' | 'PATCH' | 'POST';
  /** The copy as compared and sent (texts trimmed, say). */
  normalise?: (copy: T) => T;
  /** Told of the saved value after a save (a reload of the screen's data, say). */
  onSaved?: (saved: T) => unknown;
}

interface CopyState<T> {
  /** The value last handed in, to notice a newer one. */
  loaded: T | undefined;
  saved: T | undefined;
  copy: T | undefined;
  changedElsewhere: boolean;
}

const sameValue = (a: unknown, b: unknown): boolean =>
  a === b || (a !== undefined && b !== undefined && JSON.stringify(a) === JSON.stringify(b));

/**
 * The working copy of `loaded` (the screen's data) for an edit form, saved with `save` and shown with `SaveBar`.
 * When a newer `loaded` arrives, a clean copy follows it; a dirty one is kept and marked `changedElsewhere`, so a
 * save never overwrites someone else's change unseen.
 */
export function useWorkingCopy<T>(loaded: T | undefined, options: WorkingCopyOptions<T>): WorkingCopy<T> {
  const { path, method = 'PUT' } = options;
  const normalise = options.normalise ?? ((copy: T) => copy);
  const [state, setState] = useState<CopyState<T>>(() => ({ loaded, saved: loaded, copy: loaded, changedElsewhere: false }));
  const isDirty = (s: CopyState<T>) => s.copy !== undefined && !sameValue(normalise(s.copy), s.saved);

  let shown = state;
  // Only a new value counts (a poll bringing the same record again is no change); one equal to what was saved
  // (the reload after our own save) leaves the copy alone.
  const sameAgain = loaded !== undefined && state.saved !== undefined && sameValue(loaded, state.saved);
  if (!sameValue(loaded, state.loaded)) {
    if (sameAgain) {
      shown = { ...state, loaded };
    } else if (loaded === undefined || state.saved === undefined) {
      shown = { loaded, saved: loaded, copy: loaded, changedElsewhere: false };
    } else if (isDirty(state)) {
      shown = { ...state, loaded, saved: loaded, changedElsewhere: true };
    } else {
      shown = { loaded, saved: loaded, copy: loaded, changedElsewhere: false };
    }
    setState(shown);
  }

  const { session } = useSession();
  const latest = useRef({ session, normalise, onSaved: options.onSaved });
  useEffect(() => {
    latest.current = { session, normalise, onSaved: options.onSaved };
  });
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const dirty = useMemo(
    () => shown.copy !== undefined && !sameValue(normalise(shown.copy), shown.saved),
    // `normalise` is a screen's pure function; a new one each render must not mean a new comparison.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [shown.copy, shown.saved],
  );

  const edit = useCallback((change: (copy: T) => T) => {
    setState((previous) => (previous.copy === undefined ? previous : { ...previous, copy: change(previous.copy) }));
  }, []);

  const revert = useCallback(() => {
    setError(null);
    setState((previous) => ({ ...previous, copy: previous.saved, changedElsewhere: false }));
  }, []);

  const copyRef = useRef(shown.copy);
  useEffect(() => {
    copyRef.current = shown.copy;
  });

  const save = useCallback(async () => {
    const sent = copyRef.current;
    const { session: current, normalise: norm } = latest.current;
    if (sent === undefined) return;
    setError(null);
    setSaving(true);
    try {
      if (!current) throw new Error('You are signed out.');
      const body = norm(sent);
      const answer = await request<T>(current, method, path, body);
      const saved = answer === undefined ? body : answer;
      if (mounted.current) {
        // The copy becomes the saved value unless it was edited while the save was on its way.
        setState((previous) => ({
          ...previous,
          saved,
          copy: previous.copy === sent ? saved : previous.copy,
          changedElsewhere: false,
        }));
      }
      if (mounted.current) setSaving(false);
      try {
        await latest.current.onSaved?.(saved);
      } catch {
        // Saved all the same; a reload that fails shows its own error.
      }
    } catch (failure) {
      if (mounted.current) {
        setError(failureText(failure));
        setSaving(false);
      }
    }
  }, [method, path]);

  return {
    saved: shown.saved,
    copy: shown.copy,
    dirty,
    changedElsewhere: shown.changedElsewhere && dirty,
    saving,
    error,
    edit,
    revert,
    save,
  };
}
