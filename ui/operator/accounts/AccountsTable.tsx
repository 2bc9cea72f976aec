import type { KeyboardEvent } from 'react';
import { SkeletonRows } from '../../core/blocks/SkeletonRows.tsx';
import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import type { AccountEntry } from '../accounts-list.ts';
import { planState, timeLeftTitle } from './account-rules.ts';
import { accountTexts } from './account-texts.ts';
import { TimeLeftText } from './TimeLeftText.tsx';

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
      <colgroup>
        <col />
        <col className="accounts-col-owner" />
        <col className="accounts-col-plan" />
        <col className="accounts-col-time" />
        <col className="accounts-col-bots" />
        <col className="accounts-col-status" />
      </colgroup>
      <thead>
        <tr>
          <th scope="col">{accountTexts.columnCustomer}</th>
          <th scope="col">{accountTexts.columnOwner}</th>
          <th scope="col">{accountTexts.columnPlan}</th>
          <th scope="col">{accountTexts.columnTimeLeft}</th>
          <th scope="col" className="accounts-number">
            {accountTexts.columnBots}
          </th>
          <th scope="col">{accountTexts.columnStatus}</th>
        </tr>
      </thead>
      <tbody>
        {accounts === undefined ? (
          <SkeletonRows columns={6} rows={6} />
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
