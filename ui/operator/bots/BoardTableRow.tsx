import { memo } from 'react';
import { ServerName } from '../../core/blocks/ServerName.tsx';
import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import { inGameStateText } from '../../core/bot-status.ts';
import { gridRowProps } from '../../shared/lists/grid-row.ts';
import type { GridColumn } from '../../shared/lists/GridList.tsx';
import type { GridRowProps, RowKind } from '../../shared/lists/GridRowBlock.tsx';
import { uptimeText, type BoardRow } from './board-rows.ts';

function Dash() {
  return <span className="muted">—</span>;
}

/** One bot of the board. Drawn again only when its own row or selection changes. */
export const BoardTableRow = memo(function BoardTableRow({ row, selected, onToggle, onSelect }: GridRowProps<BoardRow>) {
  const { record, status } = row;
  const note = row.detail ?? inGameStateText(row.spawn);
  const uptime = uptimeText(record.uptime7d);
  return (
    <div {...gridRowProps(record.id, selected, { onToggle, onSelect })} data-bot-id={record.id}>
      <div role="cell" className="grid-list-cell">
        <div className="medium board-ellipsis">{record.windowsUser}</div>
        <div className="text-12 muted board-ellipsis">{record.machine}</div>
      </div>
      <div role="cell" className="grid-list-cell board-ellipsis">
        {record.account ?? <span className="muted">Pool</span>}
      </div>
      <div role="cell" className="grid-list-cell">
        {record.server !== null ? <ServerName name={record.server} status={record.serverStatus} /> : <Dash />}
      </div>
      <div role="cell" className="grid-list-cell">
        <div className="grid-list-state">
          <div className="grid-list-badges">
            <StatusBadge {...status} />
            {!record.autoJoin && <span className="text-12 muted">Manual</span>}
          </div>
          {note && <div className={`grid-list-note ${status.tone === 'err' ? 'tone-text-err' : 'muted'}`}>{note}</div>}
        </div>
      </div>
      <div role="cell" className="grid-list-cell grid-list-number">
        {uptime ?? <Dash />}
      </div>
    </div>
  );
});

/** How the board draws its rows; nothing on it counts down. */
export const boardRowKind: RowKind<BoardRow> = { idOf: (row) => row.record.id, Row: BoardTableRow };

/** The board's columns, in the order of the row's cells; the widths are board.css's column template. */
export const boardColumns: readonly GridColumn[] = [{ label: 'Bot' }, { label: 'Customer' }, { label: 'Server' }, { label: 'State' }, { label: 'Uptime', numeric: true }];
