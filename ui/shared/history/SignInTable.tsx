import { SkeletonRows } from '../../core/blocks/SkeletonRows.tsx';
import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import { ShortTimeStamp } from '../ShortTimeStamp.tsx';
import { computerName, signInResult, type SignInRecord } from './history-labels.ts';
import './history-tables.css';

/** Sign-in attempts, newest first; placeholder rows while there is no list yet. */
export function SignInTable({ records, showAccount = false }: { records: readonly SignInRecord[] | null | undefined; showAccount?: boolean }) {
  const columns = showAccount ? 6 : 5;
  return (
    <table className="table table-fixed history-table" aria-busy={records == null || undefined}>
      <colgroup>
        <col style={{ width: 120 }} />
        {showAccount && <col style={{ width: '16%' }} />}
        <col style={{ width: '18%' }} />
        <col />
        <col style={{ width: 150 }} />
        <col style={{ width: 150 }} />
      </colgroup>
      <thead>
        <tr>
          <th scope="col">When</th>
          {showAccount && <th scope="col">Account</th>}
          <th scope="col">User</th>
          <th scope="col">Computer</th>
          <th scope="col">Network</th>
          <th scope="col">Result</th>
        </tr>
      </thead>
      <tbody>
        {records == null ? (
          <SkeletonRows columns={columns} rows={4} />
        ) : (
          records.map((record) => {
            const result = signInResult(record);
            return (
              <tr key={record.id}>
                <td>
                  <ShortTimeStamp at={record.at} />
                </td>
                {showAccount && <td className="cell-ellipsis">{record.account ? record.account : <span className="muted">—</span>}</td>}
                <td className="cell-ellipsis mono text-12" title={record.username}>
                  {record.username}
                </td>
                <td>
                  <div className="history-computer">
                    <span className={`cell-ellipsis${record.deviceName ? '' : ' history-secondary'}`}>{computerName(record)}</span>
                    {record.deviceId && (
                      <span className="mono text-12 muted" title={record.deviceId}>
                        …{record.deviceId.slice(-4)}
                      </span>
                    )}
                    {record.newDevice && <StatusBadge label="New device" tone="warn" />}
                  </div>
                </td>
                <td className="cell-ellipsis mono text-12">{record.ip ? record.ip : '—'}</td>
                <td>
                  <span title={record.ok ? undefined : (record.reason ?? undefined)}>
                    <StatusBadge {...result} />
                  </span>
                </td>
              </tr>
            );
          })
        )}
      </tbody>
    </table>
  );
}
