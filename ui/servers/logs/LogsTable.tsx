import { memo, useDeferredValue } from 'react';
import { RawLine } from '../../core/blocks/RawLine.tsx';
import { SkeletonRows } from '../../core/blocks/SkeletonRows.tsx';
import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import { ShortTimeStamp } from '../../shared/ShortTimeStamp.tsx';
import { entryWords, logKindLabel, type LogEntry } from './log-entry-text.ts';

const columns: readonly TableColumn[] = [
  { label: 'When', width: 120 },
  { label: 'Kind', width: 130 },
  { label: 'Server', width: '16%' },
  { label: 'What happened' },
  { label: 'By', width: '14%' },
];

function serverColumn(entry: LogEntry, serverNames: ReadonlyMap<string, string>): string {
  const dropServer = entry.type === 'osd' && typeof entry.data?.serverName === 'string' ? entry.data.serverName : '';
  if (dropServer !== '') return dropServer;
  return (entry.serverId && serverNames.get(entry.serverId)) || '—';
}

// The answer's frame draws the rows a window can show (no row is under 40 pixels); the rest of the page follows in a
// render React may spread over frames, so that drawing 50 rows at once does not hold up the first of them.
function rowsInView(): number {
  return Math.ceil((typeof window === 'undefined' ? 900 : window.innerHeight) / 40);
}

/** One page of log entries; placeholder rows while none is shown. */
export function LogsTable({ rows, serverNames }: { rows: readonly LogEntry[] | null; serverNames: ReadonlyMap<string, string> }) {
  // The rows the deferred render has caught up with; null before the first page, so that it too comes in two steps.
  const settled = useDeferredValue(rows, null);
  const drawn = rows === null || settled === rows ? rows : rows.slice(0, rowsInView());
  return (
    <table className="table table-fixed logs-table" aria-busy={rows === null || undefined}>
      <TableColumns columns={columns} />
      <tbody>
        {drawn === null ? (
          <SkeletonRows columns={columns.length} rows={10} />
        ) : (
          drawn.map((entry) => <LogRow key={entry.key} entry={entry} serverNames={serverNames} />)
        )}
      </tbody>
    </table>
  );
}

// Rows already drawn are not drawn again when the rest of the page follows, nor when the screen draws for a live change.
const LogRow = memo(function LogRow({ entry, serverNames }: { entry: LogEntry; serverNames: ReadonlyMap<string, string> }) {
  const words = entryWords(entry);
  const server = serverColumn(entry, serverNames);
  const raw = typeof entry.data?.rawDetail === 'string' ? entry.data.rawDetail : null;
  return (
    <tr>
      <td>
        <ShortTimeStamp at={entry.at} />
      </td>
      <td className="cell-ellipsis">{logKindLabel(entry.type)}</td>
      <td className="cell-ellipsis" title={server === '—' ? undefined : server}>
        {server}
      </td>
      <td className="logs-what">
        <div className="logs-line">
          {words.badge && <StatusBadge {...words.badge} />}
          <span className="cell-ellipsis" title={words.text}>
            {words.text}
          </span>
        </div>
        {words.detail !== '' && (
          <div className="logs-detail cell-ellipsis" title={words.detail}>
            {words.detail}
          </div>
        )}
        <RawLine raw={raw} />
      </td>
      <td className="cell-ellipsis" title={entry.by || undefined}>
        {entry.by ? entry.by : '—'}
      </td>
    </tr>
  );
});
