import type { ReactNode } from 'react';
import { RawLine } from '../core/blocks/RawLine.tsx';
import { ServerName } from '../core/blocks/ServerName.tsx';
import { StatusBadge } from '../core/blocks/StatusBadge.tsx';
import { inGameStateText } from '../core/bot-status.ts';
import { dateTimeFormat } from '../core/date-time-format.ts';
import { minutesAndSeconds, percentText, relaunchSeconds, startSeconds, type BotRow } from './bot-rows.ts';

function stateSince(at: string | null): string | null {
  if (!at) return null;
  const time = Date.parse(at);
  return Number.isFinite(time) ? dateTimeFormat({ dateStyle: 'medium', timeStyle: 'short' }).format(time) : null;
}

function Line({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="bot-details-line">
      <dt>{label}</dt>
      <dd>{children}</dd>
    </div>
  );
}

/** Everything known about one bot, as label and value lines. */
export function BotDetails({ row, clock }: { row: BotRow; clock: number }) {
  const { bot, server, status } = row;
  const since = stateSince(bot.lastStateAt);
  const relaunch = relaunchSeconds(row, clock);
  const starts = startSeconds(row, clock);
  // Warnings and errors keep their colour; good news and rest read as plain secondary text.
  const detailClass = status.tone === 'warn' ? 'tone-text-warn' : status.tone === 'err' ? 'tone-text-err' : 'tone-text-idle';
  return (
    <dl className="bot-details">
      <Line label="Server">{server ? <ServerName name={server.name} status={server.nitradoStatus} /> : '—'}</Line>
      <Line label="State">
        <StatusBadge {...status} />
      </Line>
      <Line label="In game">{inGameStateText(row.spawn) ?? '—'}</Line>
      <Line label="Players">{row.players ?? '—'}</Line>
      <Line label="Its PC">{row.connected ? 'Connected' : 'Not connected'}</Line>
      {since && <Line label="State since">{since}</Line>}
      {row.detail && (
        <Line label="Detail">
          <div className={detailClass}>{row.detail}</div>
          <RawLine raw={row.rawDetail} />
        </Line>
      )}
      {relaunch !== null && <Line label="Relaunch">{relaunch === 0 ? 'Any moment' : `In ${minutesAndSeconds(relaunch)}`}</Line>}
      {starts !== null && <Line label="Starts">In {starts}s</Line>}
      <Line label="Uptime, 7 d">{percentText(bot.uptime7d) ?? '—'}</Line>
      <Line label="Crashes, 24 h">
        <span className={bot.crashes24h !== 0 ? 'tone-text-err' : undefined}>{bot.crashes24h}</span>
      </Line>
    </dl>
  );
}
