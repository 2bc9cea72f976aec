import { LoaderCircle } from 'lucide-react';
import type { ReactNode } from 'react';
import { InlineConfirm } from '../../core/blocks/InlineConfirm.tsx';
import type { RecordEditorProps } from './use-event-records.ts';
import './editor-footer.css';

export const changedElsewhereTexts = {
  note: 'Someone else saved this meanwhile. Save changes puts yours over theirs.',
  showTheirs: 'Show theirs',
} as const;

/**
 * The footer of a catalog editor: "Create …" or "Save changes", "Cancel" for a record not yet created, the screen's
 * own controls (`children`), and the delete asked in place; under them, when someone else saved the record while it
 * held changes, a note with the choice to see theirs. Any running save, run or delete disables all.
 */
export function EditorFooter({
  editor,
  invalid,
  createLabel,
  deleteLabel,
  deleteQuestion,
  children,
}: {
  editor: Pick<RecordEditorProps<unknown>, 'isNew' | 'changed' | 'changedElsewhere' | 'running' | 'onSave' | 'onDiscard' | 'onCancel' | 'onDelete'>;
  /** Save stays disabled. */
  invalid: boolean;
  /** "Create hunt". */
  createLabel: string;
  /** "Delete hunt". */
  deleteLabel: string;
  /** "Delete Weekend?" */
  deleteQuestion: string;
  children?: ReactNode;
}) {
  const { isNew, changed, changedElsewhere, running, onSave, onDiscard, onCancel, onDelete } = editor;
  const busy = running.size > 0;
  const saving = running.has('save');
  return (
    <div className="editor-footer">
      <button type="button" className="button button-primary" disabled={busy || !changed || invalid} aria-busy={saving || undefined} onClick={onSave}>
        {saving && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
        {saving ? 'Saving…' : isNew ? createLabel : 'Save changes'}
      </button>
      {isNew && (
        <button type="button" className="button button-secondary" disabled={busy} onClick={onCancel}>
          Cancel
        </button>
      )}
      {children}
      {!isNew && (
        <span className="editor-footer-end">
          <InlineConfirm
            label="Delete"
            question={deleteQuestion}
            look="danger"
            busy={busy}
            disabled={busy}
            trigger={(ask) => (
              <button type="button" className="button button-danger" disabled={busy} onClick={ask}>
                {deleteLabel}
              </button>
            )}
            onConfirm={onDelete}
          />
        </span>
      )}
      {changedElsewhere && changed && (
        <p className="editor-footer-note" role="status">
          {changedElsewhereTexts.note}
          <button type="button" className="button button-secondary button-small" disabled={busy} onClick={onDiscard}>
            {changedElsewhereTexts.showTheirs}
          </button>
        </p>
      )}
    </div>
  );
}
