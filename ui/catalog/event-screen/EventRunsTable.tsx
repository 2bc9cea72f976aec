import { useMemo, type ReactNode } from 'react';
import { RawLine } from '../../core/blocks/RawLine.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import type { EventRun } from '../../shared/event-kit/event-run.ts';
import { relativeTime } from '../../shared/event-kit/relative-time.ts';
import { RunBadge } from '../../shared/event-kit/RunBadge.tsx';
import { fullTimeStamp } from '../../shared/short-time-stamp.ts';
import '../event-screens.css';

export interface RunColumn {
  head: string;
  cell: (run: EventRun) => ReactNode;
  className?: string;
  /** The column's width in pixels on a wide editor, and the least it gives way to on a narrow one. */
  width?: number;
  minWidth?: number;
}

const whenColumn: TableColumn = { label: 'When', width: 112, minWidth: 80 };
const resultColumn: TableColumn = { label: 'Result', width: 120, minWidth: 96 };
// The outcome takes the rest; its raw line is cut to the column with the whole text as tooltip.
const outcomeMinWidth = 140;

/**
 * An event's recent runs: when and how it went, then the event's own column, then what came of it (`outcome`), with
 * the loot and detail as its tooltip and the bot's raw line under it.
 */
export function EventRunsTable({ runs, column, outcome }: { runs: readonly EventRun[]; column: RunColumn; outcome: RunColumn }) {
  // The last two heads come from the event's screen; the list changes only when they do.
  const columns = useMemo<readonly TableColumn[]>(
    () => [whenColumn, resultColumn, { label: column.head, width: column.width, minWidth: column.minWidth }, { label: outcome.head, minWidth: outcomeMinWidth }],
    [column.head, column.width, column.minWidth, outcome.head],
  );
  if (runs.length === 0) return <p className="events-muted">It hasn&apos;t run yet.</p>;
  return (
    <table className="table table-fixed table-compact events-runs">
      <TableColumns columns={columns} />
      <tbody>
        {runs.map((run) => {
          const tooltip = [run.loot, run.detail].filter((line) => line !== undefined && line !== '').join('\n');
          return (
            <tr key={run.id}>
              <td title={fullTimeStamp(run.createdAt)}>{relativeTime(run.createdAt)}</td>
              <td>
                <RunBadge run={run} />
              </td>
              <td className={column.className}>{column.cell(run)}</td>
              <td className={outcome.className} title={tooltip || undefined}>
                {outcome.cell(run)}
                <RawLine raw={run.rawDetail} />
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
