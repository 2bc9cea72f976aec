import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import { ShortTimeStamp } from '../ShortTimeStamp.tsx';
import { computerName, signInResult, type SignInRecord } from './history-labels.ts';
import { historyColumns, HistoryTable } from './HistoryTable.tsx';

const columns = historyColumns([
  { label: 'User', width: '18%' },
  // Room for the "New device" badge under a cut name, an IPv4 address and the longest result badge.
  { label: 'Computer', minWidth: 132 },
  { label: 'Network', width: 150, minWidth: 100 },
  { label: 'Result', width: 150, minWidth: 140 },
]);

/** Sign-in attempts, newest first; placeholder rows while there is no list yet. */
export function SignInTable({ records, showAccount = false }: { records: readonly SignInRecord[] | null | undefined; showAccount?: boolean }) {
  return (
    <HistoryTable records={records} columns={columns} showAccount={showAccount}>
      {(list) =>
        list.map((record) => {
          const result = signInResult(record);
          return (
            <tr key={record.id}>
              <td>
                <ShortTimeStamp at={record.at} />
              </td>
              {showAccount && (
                <td className="cell-ellipsis" title={record.account || undefined}>
                  {record.account ? record.account : <span className="muted">—</span>}
                </td>
              )}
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
              <td className="cell-ellipsis mono text-12" title={record.ip || undefined}>
                {record.ip ? record.ip : '—'}
              </td>
              <td>
                <span title={record.ok ? undefined : (record.reason ?? undefined)}>
                  <StatusBadge {...result} />
                </span>
              </td>
            </tr>
          );
        })
      }
    </HistoryTable>
  );
}
