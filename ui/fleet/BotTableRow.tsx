import { memo } from 'react';
import { ServerName } from '../core/blocks/ServerName.tsx';
import { StatusBadge } from '../core/blocks/StatusBadge.tsx';
import { inGameStateText, shortBotId } from '../core/bot-status.ts';
import { gridRowProps } from '../shared/lists/grid-row.ts';
import type { GridColumn } from '../shared/lists/GridList.tsx';
import type { GridRowProps, RowKind } from '../shared/lists/GridRowBlock.tsx';
import { minutesAndSeconds, percentText, relaunchSeconds, rowCountsDown, startSeconds, type BotRow } from './bot-rows.ts';

function Dash() {
  return <span className="muted">—</span>;
}

/** One bot of the list. Drawn again only when its own row, selection or countdown changes. */
export const BotTableRow = memo(function BotTableRow({ row, selected, clock, onToggle, onSelect }: GridRowProps<BotRow>) {
  const { bot, server, status } = row;
  const note = row.detail ?? inGameStateText(row.spawn);
  const relaunch = clock === null ? null : relaunchSeconds(row, clock);
  const starts = clock === null ? null : startSeconds(row, clock);
  const uptime = percentText(bot.uptime7d);
  return (
    <div {...gridRowProps(bot.id, selected, { onToggle, onSelect })} data-bot-id={bot.id}>
      <div role="cell" className="grid-list-cell">
        {server ? (
          <ServerName name={server.name} status={server.nitradoStatus} secondLine={server.map ?? 'Map not known yet'} />
        ) : (
          <div className="bot-row-no-server">
            <div className="muted">Not on a server</div>
            <div className="text-12 muted">Pick one in its details</div>
          </div>
        )}
      </div>
      <div role="cell" className="grid-list-cell">
        <div className="grid-list-state">
          <div className="grid-list-badges">
            <StatusBadge {...status} />
            {!bot.autoJoin && (
              <span className="text-12 muted" title="Auto-join is off">
                Manual
              </span>
            )}
          </div>
          {note && <div className={`grid-list-note ${status.tone === 'err' ? 'tone-text-err' : 'muted'}`}>{note}</div>}
          {relaunch !== null && (
            <div className="bot-row-countdown">
              {relaunch === 0 ? 'Relaunching now' : `Relaunching in ${minutesAndSeconds(relaunch)}`}
            </div>
          )}
          {starts !== null && <div className="bot-row-countdown">Starts in {starts}s</div>}
        </div>
      </div>
      <div role="cell" className="grid-list-cell grid-list-number">{row.players ?? <Dash />}</div>
      <div role="cell" className="grid-list-cell grid-list-number">{uptime ?? <Dash />}</div>
      <div role="cell" className="grid-list-cell">
        <span className="mono text-12 muted">{shortBotId(bot.id)}</span>
      </div>
    </div>
  );
});

/** How the bots page draws its rows: the rows that count down take the ticking clock. */
export const botRowKind: RowKind<BotRow> = { idOf: (row) => row.bot.id, countsDown: rowCountsDown, Row: BotTableRow };

/** The list's columns, in the order of the row's cells; the widths are bots-page.css's column template. */
export const botColumns: readonly GridColumn[] = [
  { label: 'Server' },
  { label: 'State', skeletonWidth: '42%' },
  { label: 'Players', numeric: true, skeletonWidth: '72px' },
  { label: 'Uptime', numeric: true, skeletonWidth: '76px' },
  { label: 'Bot', skeletonWidth: '72px' },
];
