import type { ReactNode } from 'react';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { LeaveQuestion } from '../../core/blocks/LeaveQuestion.tsx';
import { ListRow } from '../../core/blocks/ListRow.tsx';
import { useLeaveGuard } from '../../core/use-leave-guard.ts';
import { eventScopeNote } from '../../shared/event-kit/event-edit-rights.ts';
import '../event-layout.css';

export interface ListedRow {
  title: ReactNode;
  secondLine: ReactNode;
  /** Shows the "Off" badge. */
  off?: boolean;
}

/**
 * The body of an event screen under its header: the error banner, the note for users limited to some servers, the
 * question when leaving with unsaved changes, and the records' list beside the editor column (`children`).
 */
export function ListBesideEditor<R extends { readonly id: string }>({
  error,
  errorTakesFocus = false,
  onRetry,
  scoped,
  unsaved,
  listLabel,
  records,
  noRecords,
  row,
  openId,
  onPress,
  children,
}: {
  error: string | null;
  /** A refused change: the banner is brought into view and focused. */
  errorTakesFocus?: boolean;
  onRetry: () => void;
  scoped: boolean;
  /** Leaving the screen asks first. */
  unsaved: boolean;
  /** The list's name ("Hunts"). */
  listLabel: string;
  /** undefined while loading. */
  records: readonly R[] | undefined;
  /** "No hunts yet." */
  noRecords: string;
  row: (record: R) => ListedRow;
  openId: string | null | undefined;
  onPress: (record: R) => void;
  children: ReactNode;
}) {
  const leaving = useLeaveGuard(unsaved);
  return (
    <>
      {error !== null && <ErrorBanner message={error} retry={onRetry} takeFocus={errorTakesFocus} />}
      {scoped && <p className="events-scope-note">{eventScopeNote}</p>}
      {leaving.destination !== null && <LeaveQuestion onStay={leaving.stay} onLeave={leaving.leave} />}
      <div className="events-columns">
        <div className="panel events-list-column" role="group" aria-label={listLabel}>
          {records === undefined ? (
            <p className="events-list-empty">Loading…</p>
          ) : records.length === 0 ? (
            <p className="events-list-empty">{noRecords}</p>
          ) : (
            records.map((record) => {
              const shown = row(record);
              return <ListRow key={record.id} title={shown.title} secondLine={shown.secondLine} off={shown.off} active={record.id === openId} onPress={() => onPress(record)} />;
            })
          )}
        </div>
        <div className="panel events-editor-column">{children}</div>
      </div>
    </>
  );
}
