import { memo, type KeyboardEvent } from 'react';
import { ServerName } from '../core/blocks/ServerName.tsx';
import { StatusBadge } from '../core/blocks/StatusBadge.tsx';
import { inGameStateText, shortBotId } from '../core/bot-status.ts';
import { minutesAndSeconds, percentText, relaunchSeconds, startSeconds, type BotRow } from './bot-rows.ts';

export interface BotTableRowProps {
  row: BotRow;
  selected: boolean;
  /** The ticking clock for a row that counts down; null for the others, so a tick leaves them alone. */
  clock: number | null;
  onToggle: (botId: string) => void;
  onSelect: (botId: string) => void;
}

function Dash() {
  return <span className="muted">—</span>;
}

/** One bot of the list. Drawn again only when its own row, selection or countdown changes. */
export const BotTableRow = memo(function BotTableRow({ row, selected, clock, onToggle, onSelect }: BotTableRowProps) {
  const { bot, server, status } = row;
  const note = row.detail ?? inGameStateText(row.spawn);
  const relaunch = clock === null ? null : relaunchSeconds(row, clock);
  const starts = clock === null ? null : startSeconds(row, clock);
  const uptime = percentText(bot.uptime7d);
  const keyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      onSelect(bot.id);
    }
  };
  return (
    <div
      role="row"
      className={selected ? 'bot-grid-row bot-grid-row-selected' : 'bot-grid-row'}
      aria-selected={selected}
      tabIndex={0}
      data-bot-id={bot.id}
      onClick={() => onToggle(bot.id)}
      onKeyDown={keyDown}
    >
      <div role="cell" className="bot-grid-cell">
        {server ? (
          <ServerName name={server.name} status={server.nitradoStatus} secondLine={server.map ?? 'Map not known yet'} />
        ) : (
          <div className="bot-row-no-server">
            <div className="muted">Not on a server</div>
            <div className="text-12 muted">Pick one in its details</div>
          </div>
        )}
      </div>
      <div role="cell" className="bot-grid-cell">
        <div className="bot-row-state">
          <div className="bot-row-badges">
            <StatusBadge {...status} />
            {!bot.autoJoin && (
              <span className="text-12 muted" title="Auto-join is off">
                Manual
              </span>
            )}
          </div>
          {note && <div className={`bot-row-note ${status.tone === 'err' ? 'tone-text-err' : 'muted'}`}>{note}</div>}
          {relaunch !== null && (
            <div className="bot-row-countdown">
              {relaunch === 0 ? 'Relaunching now' : `Relaunching in ${minutesAndSeconds(relaunch)}`}
            </div>
          )}
          {starts !== null && <div className="bot-row-countdown">Starts in {starts}s</div>}
        </div>
      </div>
      <div role="cell" className="bot-grid-cell bot-grid-number">{row.players ?? <Dash />}</div>
      <div role="cell" className="bot-grid-cell bot-grid-number">{uptime ?? <Dash />}</div>
      <div role="cell" className="bot-grid-cell">
        <span className="mono text-12 muted">{shortBotId(bot.id)}</span>
      </div>
    </div>
  );
});
