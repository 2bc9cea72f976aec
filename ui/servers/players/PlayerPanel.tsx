import type { ReactNode } from 'react';
import { LabeledRow } from '../../core/blocks/LabeledRow.tsx';
import { LogsLink } from '../../core/blocks/LogsLink.tsx';
import { SidePanel } from '../../core/blocks/SidePanel.tsx';
import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import { withQuery } from '../../core/service-path.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { ShortTimeStamp } from '../../shared/ShortTimeStamp.tsx';
import { PlayerWallet } from '../../shared/wallet/PlayerWallet.tsx';
import { actionLabel, commandText } from './player-rules.ts';

interface PlayerDetail {
  key: string;
  gamertag: string | null;
  name: string | null;
  tribe: string | null;
  online: boolean;
  lastSeen: string;
  xuid: string | null;
  firstSeen: string;
  servers: { serverId: string; server: string; online: boolean; implant: string; name: string; tribe: string; lastSeen: string }[];
  tribes: { tribe: string; server: string; current: boolean; firstSeen: string; lastSeen: string }[];
  requests: { id: string; command: string; name: string | null; server: string; status: string; at: string }[];
  actions: { id: string; action: string; word: string; at: string }[];
}

const dayMonth = (at: string) => new Date(at).toLocaleDateString(undefined, { day: 'numeric', month: 'short' });

function TitledList({ title, empty, children }: { title: string; empty?: string; children: ReactNode[] }) {
  return (
    <div className="players-block">
      <h3 className="players-block-title">{title}</h3>
      {children.length === 0 && empty ? <p className="muted text-13">{empty}</p> : <ul className="players-list">{children}</ul>}
    </div>
  );
}

function requestBadge(status: string) {
  if (status === 'done') return <StatusBadge label="Done" tone="ok" />;
  if (status === 'failed') return <StatusBadge label="Failed" tone="err" />;
  return <StatusBadge label="Running" tone="warn" />;
}

/** One player: facts, wallet, servers, tribes, commands and moderation. Loads once per player. */
export function PlayerPanel({ playerKey, title, onClose }: { playerKey: string; title: string; onClose: () => void }) {
  const detail = useServiceData<PlayerDetail>(withQuery('/account/players/detail', { key: playerKey }));
  const player = detail.data;
  const heading = player ? player.gamertag || player.name || 'Player' : title;
  return (
    <SidePanel title={heading} onClose={onClose} error={detail.error}>
      {detail.error !== null ? null : !player ? (
        <p className="muted">Loading…</p>
      ) : (
        <div className="players-detail">
          <div className="players-block">
            <LabeledRow label="Status">
              {player.online ? (
                <StatusBadge label="Online" tone="ok" />
              ) : (
                <span>
                  Last seen <ShortTimeStamp at={player.lastSeen} />
                </span>
              )}
            </LabeledRow>
            <LabeledRow label="Character">{player.name || '—'}</LabeledRow>
            <LabeledRow label="Tribe">{player.tribe ? player.tribe : <span className="muted">No tribe</span>}</LabeledRow>
            <LabeledRow label="XUID">{player.xuid ? <span className="mono">{player.xuid}</span> : <span className="muted">Not known yet</span>}</LabeledRow>
            <LabeledRow label="First seen">
              {new Date(player.firstSeen).toLocaleString(undefined, { day: 'numeric', month: 'short', year: 'numeric', hour: '2-digit', minute: '2-digit' })}
            </LabeledRow>
          </div>
          <div className="players-block">
            <PlayerWallet xuid={player.xuid} />
          </div>
          <TitledList title="Servers">
            {player.servers.map((server) => (
              <li key={server.serverId} className="players-item">
                <span className={`players-dot${server.online ? ' players-dot-on' : ''}`} aria-hidden="true" />
                <div className="players-item-main">
                  <div className="cell-ellipsis">{server.server}</div>
                  <div className="players-sub cell-ellipsis">
                    Implant <span className="mono">{server.implant}</span>
                    {server.name ? `, ${server.name}` : ''}
                    {server.tribe ? `, ${server.tribe}` : ''}
                  </div>
                </div>
                <span className="players-item-side">{server.online ? <span className="tone-text-ok">On now</span> : <ShortTimeStamp at={server.lastSeen} />}</span>
              </li>
            ))}
          </TitledList>
          <TitledList title="Tribe history" empty="Not seen in a tribe.">
            {player.tribes.map((record, index) => (
              <li key={`${record.tribe}-${index}`} className="players-item">
                <div className="players-item-main">
                  <div className="cell-ellipsis">
                    {record.tribe} {record.current && <span className="tone-text-ok text-12">Now</span>}
                  </div>
                  <div className="players-sub cell-ellipsis">{record.server}</div>
                </div>
                <span className="players-item-side">
                  {dayMonth(record.firstSeen)} to {record.current ? 'now' : dayMonth(record.lastSeen)}
                </span>
              </li>
            ))}
          </TitledList>
          <div className="players-logs">
            <LogsLink filter={{ player: player.key, name: player.gamertag || player.name || '' }} label="Everything about this player in Logs" />
          </div>
          <TitledList title="Recent commands" empty="No chat commands yet.">
            {player.requests.map((request) => (
              <li key={request.id} className="players-item">
                <div className="players-item-main cell-ellipsis">
                  <span className="mono">{commandText(request.command, request.name)}</span> <span className="muted">on {request.server}</span>
                </div>
                {requestBadge(request.status)}
                <ShortTimeStamp className="players-item-side" at={request.at} />
              </li>
            ))}
          </TitledList>
          {player.actions.length > 0 && (
            <TitledList title="Moderation">
              {player.actions.map((action) => (
                <li key={action.id} className="players-item">
                  <div className="players-item-main cell-ellipsis">
                    {actionLabel(action.action)} <span className="mono muted">{action.word}</span>
                  </div>
                  <ShortTimeStamp className="players-item-side" at={action.at} />
                </li>
              ))}
            </TitledList>
          )}
        </div>
      )}
    </SidePanel>
  );
}
