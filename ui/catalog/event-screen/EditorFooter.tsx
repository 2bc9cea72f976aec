import { LoaderCircle } from 'lucide-react';
import type { ReactNode } from 'react';
import { InlineConfirm } from '../../core/blocks/InlineConfirm.tsx';
import type { RecordEditorProps } from './use-event-records.ts';
import './editor-footer.css';

/**
 * The footer of an event screen's editor: "Create …" or "Save changes", "Cancel" for a record not yet created, the
 * screen's own controls (`children`), and the delete asked in place. Any running save, run or delete disables all.
 */
export function EditorFooter({
  editor,
  invalid,
  createLabel,
  deleteLabel,
  deleteQuestion,
  children,
}: {
  editor: Pick<RecordEditorProps<unknown>, 'isNew' | 'changed' | 'running' | 'onSave' | 'onCancel' | 'onDelete'>;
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
  const { isNew, changed, running, onSave, onCancel, onDelete } = editor;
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
    </div>
  );
}
