import { useState } from 'react';
import { useServiceAction } from '../../core/use-service-action.ts';
import { useWorkingCopy, type WorkingCopy } from '../../core/use-working-copy.ts';
import type { Edited } from './moderation-form.ts';

export interface FilterCopy<T> {
  /** The filter's working copy, with the on switch's busy state and error folded into the SaveBar's. */
  readonly bar: WorkingCopy<Edited<T>>;
  readonly storedEnabled: boolean;
  readonly switching: boolean;
  setEnabled: (enabled: boolean) => void;
}

/**
 * One filter's working copy over the polled record: a clean copy follows a newer saved value (another user's save),
 * a dirty one is kept and flagged. The on switch saves `enabled` alone; its answer stands until the next poll brings
 * a newer record.
 */
export function useFilterCopy<T extends { enabled: boolean }>(
  polled: T | undefined,
  path: string,
  normalise: (copy: Edited<T>, savedEnabled: boolean) => T,
): FilterCopy<T> {
  const [switched, setSwitched] = useState<{ answer: T; over: T | undefined } | null>(null);
  const stored = switched !== null && switched.over === polled ? switched.answer : polled;
  const storedEnabled = stored?.enabled ?? false;
  const form = useWorkingCopy<Edited<T>>(stored, { path, normalise: (copy) => normalise(copy, storedEnabled) });
  const toggle = useServiceAction();
  const switching = toggle.running.has('enabled');

  const setEnabled = (enabled: boolean) => {
    toggle.run<T>('enabled', 'PUT', path, { enabled }).then(
      (answer) => {
        if (answer) setSwitched({ answer, over: polled });
      },
      // The failure shows in the SaveBar.
      () => undefined,
    );
  };

  // The switch's own answer is a newer saved value too, but nobody else's: it alone never flags the copy.
  const ownSwitchOnly = switched !== null && JSON.stringify(form.saved) === JSON.stringify(switched.answer);
  const bar: WorkingCopy<Edited<T>> = {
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
