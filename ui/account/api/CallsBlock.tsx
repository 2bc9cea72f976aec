import { RawLine } from '../../core/blocks/RawLine.tsx';
import { SkeletonRows } from '../../core/blocks/SkeletonRows.tsx';
import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import type { ServerRecord } from '../../core/overview-types.ts';
import { withQuery } from '../../core/service-path.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { dateTimeText, type ApiCall } from './api-rules.ts';

const columns: readonly TableColumn[] = [
  { label: 'When', className: 'api-col-when' },
  { label: 'Key', className: 'api-col-by' },
  { label: 'Action' },
  { label: 'Status', className: 'api-col-status' },
  { label: 'Where' },
];

function CallStatus({ status }: { status: string }) {
  if (status === 'running') return <StatusBadge label="On its way" tone="warn" />;
  if (status === 'failed') return <StatusBadge label="Failed" tone="err" />;
  return <StatusBadge label="Done" tone="ok" />;
}

/** The latest deliveries and actions made with the keys, read once on entry. */
export function CallsBlock({ servers }: { servers: readonly ServerRecord[] }) {
  const calls = useServiceData<ApiCall[]>(withQuery('/account/api-calls', { limit: 50 }));
  const list = calls.error !== null ? [] : calls.data;
  return (
    <section className="panel api-block" aria-labelledby="api-calls-title">
      <div className="api-block-head">
        <h2 id="api-calls-title" className="api-block-title">Recent calls</h2>
      </div>
      <p className="api-hint api-block-note">The last 50 deliveries and actions made with your keys. Reading data isn't listed.</p>
      {calls.error !== null && <div role="alert" className="tinted tinted-err api-strip">{calls.error}</div>}
      <table className="table table-fixed">
        <TableColumns columns={columns} />
        <tbody>
          {list === undefined ? (
            <SkeletonRows columns={columns.length} rows={3} />
          ) : (
            list.map((call) => {
              const server = call.serverId === null ? null : (servers.find((entry) => entry.id === call.serverId)?.name ?? 'Removed server');
              const where = [server, call.xuid ? `XUID ${call.xuid}` : null, call.detail].filter((part) => part).join(' · ');
              return (
                <tr key={call.id}>
                  <td>{dateTimeText(call.at)}</td>
                  <td className="cell-ellipsis">{call.key}</td>
                  <td className="cell-ellipsis mono">{call.action}</td>
                  <td><CallStatus status={call.status} /></td>
                  <td title={call.detail ?? undefined}>
                    <div className="cell-ellipsis">{where}</div>
                    <RawLine raw={call.rawDetail} />
                  </td>
                </tr>
              );
            })
          )}
        </tbody>
      </table>
      {calls.error === null && list !== undefined && list.length === 0 && <p className="api-empty">Nothing yet. Calls show up here once a key is used.</p>}
    </section>
  );
}
