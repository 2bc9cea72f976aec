import { SkeletonRows } from '../../core/blocks/SkeletonRows.tsx';
import { ShortTimeStamp } from '../ShortTimeStamp.tsx';
import { changeActionLabel, type ChangeRecord } from './history-labels.ts';
import './history-tables.css';

/** Changes to accounts, users, tokens and PCs, newest first; placeholder rows while there is no list yet. */
export function AuditTable({ records, showAccount = false }: { records: readonly ChangeRecord[] | null | undefined; showAccount?: boolean }) {
  const columns = showAccount ? 5 : 4;
  return (
    <table className="table table-fixed history-table" aria-busy={records == null || undefined}>
      <colgroup>
        <col style={{ width: 120 }} />
        {showAccount && <col style={{ width: '16%' }} />}
        <col style={{ width: '16%' }} />
        <col style={{ width: '22%' }} />
        <col />
      </colgroup>
      <thead>
        <tr>
          <th scope="col">When</th>
          {showAccount && <th scope="col">Account</th>}
          <th scope="col">Who</th>
          <th scope="col">What</th>
          <th scope="col">Details</th>
        </tr>
      </thead>
      <tbody>
        {records == null ? (
          <SkeletonRows columns={columns} rows={4} />
        ) : (
          records.map((record) => (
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
        )}
      </tbody>
    </table>
  );
}
