import { ShortTimeStamp } from '../ShortTimeStamp.tsx';
import { changeActionLabel, type ChangeRecord } from './history-labels.ts';
import { historyColumns, HistoryTable } from './HistoryTable.tsx';

const columns = historyColumns([{ label: 'Who', width: '16%' }, { label: 'What', width: '22%' }, { label: 'Details' }]);

/** Changes to accounts, users, tokens and PCs, newest first; placeholder rows while there is no list yet. */
export function AuditTable({ records, showAccount = false }: { records: readonly ChangeRecord[] | null | undefined; showAccount?: boolean }) {
  return (
    <HistoryTable records={records} columns={columns} showAccount={showAccount}>
      {(list) =>
        list.map((record) => (
          <tr key={record.id}>
            <td>
              <ShortTimeStamp at={record.at} />
            </td>
            {showAccount && <td className="cell-ellipsis">{record.account ? record.account : <span className="muted">Platform</span>}</td>}
            <td className="cell-ellipsis mono text-12" title={record.by}>
              {record.by}
            </td>
            <td className="cell-ellipsis">{changeActionLabel(record.action)}</td>
            <td className="cell-ellipsis" title={record.detail || undefined}>
              {record.detail ? record.detail : '—'}
            </td>
          </tr>
        ))
      }
    </HistoryTable>
  );
}
