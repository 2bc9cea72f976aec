import { memo, type KeyboardEvent } from 'react';
import { ServerName } from '../../core/blocks/ServerName.tsx';
import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import { inGameStateText } from '../../core/bot-status.ts';
import { uptimeText, type BoardRow } from './board-rows.ts';

function Dash() {
  return <span className="muted">—</span>;
}

/** One bot of the board. Drawn again only when its own row or selection changes. */
export const BoardTableRow = memo(function BoardTableRow({
  row,
  selected,
  onToggle,
  onSelect,
}: {
  row: BoardRow;
  selected: boolean;
  onToggle: (botId: string) => void;
  onSelect: (botId: string) => void;
}) {
  const { record, status } = row;
  const note = row.detail ?? inGameStateText(row.spawn);
  const uptime = uptimeText(record.uptime7d);
  const keyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      onSelect(record.id);
    }
  };
  return (
    <div
      role="row"
      className={selected ? 'board-row board-row-selected' : 'board-row'}
      aria-selected={selected}
      tabIndex={0}
      data-bot-id={record.id}
      onClick={() => onToggle(record.id)}
      onKeyDown={keyDown}
    >
      <div role="cell" className="board-cell">
        <div className="medium board-ellipsis">{record.windowsUser}</div>
        <div className="text-12 muted board-ellipsis">{record.machine}</div>
      </div>
      <div role="cell" className="board-cell board-ellipsis">
        {record.account ?? <span className="muted">Pool</span>}
      </div>
      <div role="cell" className="board-cell">
        {record.server !== null ? <ServerName name={record.server} status={record.serverStatus} /> : <Dash />}
      </div>
      <div role="cell" className="board-cell">
        <div className="board-state">
          <div className="board-badges">
            <StatusBadge {...status} />
            {!record.autoJoin && <span className="text-12 muted">Manual</span>}
          </div>
          {note && <div className={`board-note ${status.tone === 'err' ? 'tone-text-err' : 'muted'}`}>{note}</div>}
        </div>
      </div>
      <div role="cell" className="board-cell board-number">
        {uptime ?? <Dash />}
      </div>
    </div>
  );
});
