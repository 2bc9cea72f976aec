import { useState } from 'react';
import { useServiceAction } from '../../core/use-service-action.ts';
import { useWorkingCopy, type WorkingCopy } from '../../core/use-working-copy.ts';

export interface SwitchedCopy<T> {
  /** The record's working copy, with the on switch's busy state and error folded into the SaveBar's. */
  readonly bar: WorkingCopy<T>;
  /** Whether the stored record is on: the switch shows this, never the copy's own `enabled`. */
  readonly storedEnabled: boolean;
  /** The switch or a save is on its way; the switch waits for both. */
  readonly switching: boolean;
  setEnabled: (enabled: boolean) => void;
}

/**
 * A settings record edited as a working copy, with an on switch that saves `enabled` alone at once. The switch's
 * answer is the newest stored record until a load brings a newer one (a poll, where the screen polls). A clean copy
 * follows a newer saved value, a dirty one is kept and flagged, but the switch's own answer never flags it: it is
 * nobody else's save. `normalise` gets the stored `enabled`, since the copy's own is not what Save sends. `reload`
 * reads the record again after a save refused because it may have been saved elsewhere.
 */
export function useSwitchedCopy<T extends { enabled: boolean }>(
  loaded: T | undefined,
  path: string,
  normalise: (copy: T, storedEnabled: boolean) => T,
  reload?: () => unknown,
): SwitchedCopy<T> {
  const [switched, setSwitched] = useState<{ answer: T; over: T | undefined } | null>(null);
  const stored = switched !== null && switched.over === loaded ? switched.answer : loaded;
  const storedEnabled = stored?.enabled ?? false;
  const form = useWorkingCopy<T>(stored, { path, normalise: (copy) => normalise(copy, storedEnabled), reload });
  const toggle = useServiceAction();
  const switching = toggle.running.has('enabled');

  const setEnabled = (enabled: boolean) => {
    toggle.run<T>('enabled', 'PUT', path, { enabled }).then(
      (answer) => {
        if (answer) setSwitched({ answer, over: loaded });
      },
      // The failure shows in the SaveBar.
      () => undefined,
    );
  };

  const ownSwitchOnly = switched !== null && JSON.stringify(form.saved) === JSON.stringify(switched.answer);
  const bar: WorkingCopy<T> = {
    ...form,
    changedElsewhere: form.changedElsewhere && !ownSwitchOnly,
    saving: form.saving || switching,
    error: form.error ?? toggle.error,
    save: () => {
      toggle.clearError();
      return form.save();
    },
  };
  return { bar, storedEnabled, switching: switching || form.saving, setEnabled };
}
