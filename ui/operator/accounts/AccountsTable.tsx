import type { KeyboardEvent } from 'react';
import { SkeletonRows } from '../../core/blocks/SkeletonRows.tsx';
import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import type { AccountEntry } from '../accounts-list.ts';
import { planState, timeLeftTitle } from './account-rules.ts';
import { accountTexts } from './account-texts.ts';
import { TimeLeftText } from './TimeLeftText.tsx';

const columns: readonly TableColumn[] = [
  { label: accountTexts.columnCustomer, minWidth: 120 },
  { label: accountTexts.columnOwner, width: '16%' },
  { label: accountTexts.columnPlan, width: 80, minWidth: 64 },
  { label: accountTexts.columnTimeLeft, width: 124, minWidth: 96 },
  { label: accountTexts.columnBots, width: 56, className: 'accounts-number' },
  { label: accountTexts.columnStatus, width: 104, minWidth: 88 },
];

/** The customer accounts in the service's order; a click toggles the account's panel, Enter opens it. */
export function AccountsTable({
  accounts,
  selectedId,
  onToggle,
  onSelect,
}: {
  /** undefined until the first answer. */
  accounts: readonly AccountEntry[] | undefined;
  selectedId: string | null;
  onToggle: (accountId: string) => void;
  onSelect: (accountId: string) => void;
}) {
  return (
    <table className="table table-fixed accounts-table">
      <TableColumns columns={columns} />
      <tbody>
        {accounts === undefined ? (
          <SkeletonRows columns={columns.length} rows={6} />
        ) : (
          accounts.map((account) => {
            const keyDown = (event: KeyboardEvent<HTMLTableRowElement>) => {
              if (event.key !== 'Enter' || event.target !== event.currentTarget) return;
              event.preventDefault();
              onSelect(account.id);
            };
            return (
              <tr
                key={account.id}
                className="row-clickable"
                aria-selected={account.id === selectedId}
                tabIndex={0}
                onClick={() => onToggle(account.id)}
                onKeyDown={keyDown}
              >
                <td className="cell-ellipsis medium" title={account.name}>
                  {account.name}
                </td>
                <td className="cell-ellipsis mono text-12">{account.owner ?? '—'}</td>
                <td className="cell-ellipsis">{account.plan}</td>
                <td className="cell-ellipsis" title={timeLeftTitle(account)}>
                  <TimeLeftText account={account} />
                </td>
                <td className="accounts-number">{account.instancesUsed}</td>
                <td>
                  <StatusBadge {...planState(account)} />
                </td>
              </tr>
            );
          })
        )}
      </tbody>
    </table>
  );
}
