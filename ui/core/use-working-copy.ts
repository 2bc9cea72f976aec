import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { mayBeStale, versionOf, withVersion } from './record-version.ts';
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
  /** The service's text of the last failed save; cleared when the next save starts (undo keeps it). */
  readonly error: string | null;
  edit: (change: (copy: T) => T) => void;
  /** Puts the saved value back into the copy. */
  revert: () => void;
  /**
   * Sends the normalised copy with the version of the saved value it was made from; on failure nothing is lost and
   * `error` says why.
   */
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
  /**
   * Reads the record again (the screen's reload). Asked for when a save is refused because the record may have been
   * saved elsewhere meanwhile: the newer value then arrives as `loaded`, the copy is kept and flagged.
   */
  reload?: () => unknown;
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
 * The copy as compared with the saved value and sent: normalised, and with the saved value's version, since the copy
 * keeps the one it was first loaded with while a newer saved value is the one it now stands on.
 */
const asSent = <T,>(copy: T, saved: T | undefined, normalise: (copy: T) => T): T => withVersion(normalise(copy), versionOf(saved));

/**
 * The working copy of `loaded` (the screen's data) for an edit form, saved with `save` and shown with `SaveBar`.
 * When a newer `loaded` arrives, a clean copy follows it; a dirty one is kept and marked `changedElsewhere`, so a
 * save never overwrites someone else's change unseen.
 */
export function useWorkingCopy<T>(loaded: T | undefined, options: WorkingCopyOptions<T>): WorkingCopy<T> {
  const { path, method = 'PUT' } = options;
  const normalise = options.normalise ?? ((copy: T) => copy);
  const [state, setState] = useState<CopyState<T>>(() => ({ loaded, saved: loaded, copy: loaded, changedElsewhere: false }));
  const isDirty = (s: CopyState<T>) => s.copy !== undefined && !sameValue(asSent(s.copy, s.saved, normalise), s.saved);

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
  const latest = useRef({ session, normalise, onSaved: options.onSaved, reload: options.reload, saved: shown.saved });
  useEffect(() => {
    latest.current = { session, normalise, onSaved: options.onSaved, reload: options.reload, saved: shown.saved };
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
    () => shown.copy !== undefined && !sameValue(asSent(shown.copy, shown.saved, normalise), shown.saved),
    // `normalise` is a screen's pure function; a new one each render must not mean a new comparison.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [shown.copy, shown.saved],
  );

  const edit = useCallback((change: (copy: T) => T) => {
    setState((previous) => (previous.copy === undefined ? previous : { ...previous, copy: change(previous.copy) }));
  }, []);

  // The last failure's text stays until the next save, so undoing does not hide why the save was refused.
  const revert = useCallback(() => {
    setState((previous) => ({ ...previous, copy: previous.saved, changedElsewhere: false }));
  }, []);

  const copyRef = useRef(shown.copy);
  useEffect(() => {
    copyRef.current = shown.copy;
  });

  const save = useCallback(async () => {
    const sent = copyRef.current;
    const { session: current, normalise: norm, saved: base } = latest.current;
    if (sent === undefined) return;
    const version = versionOf(base);
    setError(null);
    setSaving(true);
    try {
      if (!current) throw new Error('You are signed out.');
      const body = asSent(sent, base, norm);
      const answer = await request<T>(current, method, path, body, { version });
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
        if (mayBeStale(failure, version)) void latest.current.reload?.();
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
