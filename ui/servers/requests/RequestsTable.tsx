import { RawLine } from '../../core/blocks/RawLine.tsx';
import { SkeletonRows } from '../../core/blocks/SkeletonRows.tsx';
import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import { ShortTimeStamp } from '../../shared/ShortTimeStamp.tsx';
import { commandText } from '../players/player-rules.ts';
import { deliveryText, requestResult, serverLabel, type RequestRecord } from './request-rules.ts';

const columns: readonly TableColumn[] = [
  { label: 'When', width: 120, minWidth: 104 },
  { label: 'Player', minWidth: 140 },
  { label: 'Command', width: 140, minWidth: 110 },
  { label: 'Server', width: 180, minWidth: 120 },
  { label: 'Result', width: '34%' },
];

function RequestRow({ request, serverNames }: { request: RequestRecord; serverNames: ReadonlyMap<string, string> | null }) {
  const name = request.player?.name;
  const tribe = request.player?.tribe;
  const delivery = deliveryText(request);
  const server = serverLabel(request.serverId, serverNames);
  const command = commandText(request.command, request.kit);
  return (
    <tr>
      <td>
        <ShortTimeStamp at={request.at} />
      </td>
      <td>
        <div className="cell-ellipsis" title={name || undefined}>
          {name ? name : 'Unknown'}
        </div>
        {tribe && <div className="requests-sub cell-ellipsis">{tribe}</div>}
      </td>
      <td className="mono cell-ellipsis" title={command}>
        {command}
      </td>
      <td className="cell-ellipsis" title={server || undefined}>
        {server}
      </td>
      <td>
        <div className="requests-result">
          <StatusBadge {...requestResult(request.command, request.status)} />
          {delivery !== null && <span className="requests-sub">{delivery}</span>}
        </div>
        {request.detail && (
          <div className="requests-sub cell-ellipsis" title={request.detail}>
            {request.detail}
          </div>
        )}
        <RawLine raw={request.rawDetail} />
      </td>
    </tr>
  );
}

/** The feed's rows, newest first; placeholder rows until the first answer. */
export function RequestsTable({ requests, serverNames }: { requests: readonly RequestRecord[] | null; serverNames: ReadonlyMap<string, string> | null }) {
  return (
    <table className="table table-fixed requests-table" aria-label="Requests">
      <TableColumns columns={columns} />
      <tbody>
        {requests === null ? (
          <SkeletonRows columns={columns.length} />
        ) : (
          requests.map((request) => <RequestRow key={request.id} request={request} serverNames={serverNames} />)
        )}
      </tbody>
    </table>
  );
}
