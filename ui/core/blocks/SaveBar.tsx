import { LoaderCircle } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { useLeaveGuard } from '../use-leave-guard.ts';
import type { WorkingCopy } from '../use-working-copy.ts';
import './save-bar.css';

export const saveBarTexts = {
  unsaved: 'Unsaved changes',
  save: 'Save changes',
  undo: 'Undo changes',
  changedElsewhere: 'Someone else saved this meanwhile. Save changes puts yours over theirs; Undo changes shows theirs.',
  leaveQuestion: 'Leave without saving your changes?',
  keepEditing: 'Keep editing',
  leave: 'Leave',
} as const;

/**
 * The strip at the bottom of an edit form (stays in view while the form scrolls): "Save changes", "Undo changes"
 * while the copy is dirty, then the service's text when a save failed (the edits stay; undoing keeps the text until
 * the next save), the note when someone else saved meanwhile, and the question when the user tries to leave with
 * unsaved changes. Shows nothing while the copy is clean and nothing failed.
 */
export function SaveBar<T>({ form, invalid = false }: { form: WorkingCopy<T>; /** Save stays disabled. */ invalid?: boolean }) {
  const leaving = useLeaveGuard(form.dirty);
  const keepButton = useRef<HTMLButtonElement>(null);
  const asking = leaving.destination !== null;
  useEffect(() => {
    if (asking) keepButton.current?.focus();
  }, [asking]);

  if (!form.dirty && form.error === null) return null;
  return (
    <div className="panel save-bar" role="region" aria-label={saveBarTexts.unsaved}>
      {asking ? (
        <div className="save-bar-row" role="group" aria-label={saveBarTexts.leaveQuestion}>
          <span className="save-bar-text">{saveBarTexts.leaveQuestion}</span>
          <button ref={keepButton} type="button" className="button button-secondary" onClick={leaving.stay}>
            {saveBarTexts.keepEditing}
          </button>
          <button type="button" className="button button-danger" onClick={leaving.leave}>
            {saveBarTexts.leave}
          </button>
        </div>
      ) : (
        <div className="save-bar-row">
          <button
            type="button"
            className="button button-primary"
            disabled={form.saving || invalid}
            aria-busy={form.saving || undefined}
            onClick={() => void form.save()}
          >
            {form.saving && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
            {saveBarTexts.save}
          </button>
          {form.dirty && (
            <button type="button" className="button button-secondary" disabled={form.saving} onClick={form.revert}>
              {saveBarTexts.undo}
            </button>
          )}
          {form.error !== null && (
            <p role="alert" className="save-bar-error">
              {form.error}
            </p>
          )}
        </div>
      )}
      {form.changedElsewhere && <p className="save-bar-note">{saveBarTexts.changedElsewhere}</p>}
    </div>
  );
}
