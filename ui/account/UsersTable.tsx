import type { KeyboardEvent } from 'react';
import { SkeletonRows } from '../core/blocks/SkeletonRows.tsx';
import { StatusBadge } from '../core/blocks/StatusBadge.tsx';
import { TableColumns, type TableColumn } from '../core/blocks/TableColumns.tsx';
import { canSummary, serversSummary, type AccountUser } from './user-rules.ts';
import { userTexts } from './user-texts.ts';

const columns: readonly TableColumn[] = [
  { label: 'User' },
  { label: 'Can', colClass: 'users-col-can' },
  { label: 'Servers', colClass: 'users-col-servers' },
  { label: 'Status', colClass: 'users-col-status' },
];

/** The account's users; the owner's row and the signed-in user's own row cannot be selected. */
export function UsersTable({
  users,
  me,
  selectedId,
  onToggle,
}: {
  /** undefined until the first answer. */
  users: readonly AccountUser[] | undefined;
  /** The signed-in user's name. */
  me: string;
  selectedId: string | null;
  onToggle: (userId: string) => void;
}) {
  return (
    <table className="table table-fixed users-table">
      <TableColumns columns={columns} />
      <tbody>
        {users === undefined ? (
          <SkeletonRows columns={columns.length} rows={3} />
        ) : (
          users.map((user) => {
            const own = user.username === me;
            const selectable = !user.owner && !own;
            const selected = selectable && user.id === selectedId;
            const keyDown = (event: KeyboardEvent<HTMLTableRowElement>) => {
              if (event.key !== 'Enter' || event.target !== event.currentTarget) return;
              event.preventDefault();
              onToggle(user.id);
            };
            const summary = canSummary(user.permissions);
            return (
              <tr
                key={user.id}
                className={selectable ? 'row-clickable' : undefined}
                aria-selected={selectable ? selected : undefined}
                tabIndex={selectable ? 0 : undefined}
                onClick={selectable ? () => onToggle(user.id) : undefined}
                onKeyDown={selectable ? keyDown : undefined}
              >
                <td className="cell-ellipsis">
                  <span className="mono users-name">{user.username}</span>
                  {user.owner ? <span className="muted"> {userTexts.owner}</span> : own && <span className="muted"> {userTexts.you}</span>}
                </td>
                <td className="cell-ellipsis" title={summary}>
                  {summary}
                </td>
                <td>{serversSummary(user.serverIds)}</td>
                <td>{user.disabled ? <StatusBadge label={userTexts.off} tone="idle" /> : <StatusBadge label={userTexts.on} tone="ok" />}</td>
              </tr>
            );
          })
        )}
      </tbody>
    </table>
  );
}
