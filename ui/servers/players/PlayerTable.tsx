import type { KeyboardEvent } from 'react';
import { SkeletonRows } from '../../core/blocks/SkeletonRows.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import { ShortTimeStamp } from '../../shared/ShortTimeStamp.tsx';
import { displayName, earlierTribes, type PlayerSummary } from './player-rules.ts';

const columns: readonly TableColumn[] = [
  { label: 'Player', minWidth: 120 },
  { label: 'Tribe', width: '22%' },
  { label: 'Servers', width: '24%' },
  { label: 'Last seen', width: 150, minWidth: 96 },
];

function PlayerRow({ player, selected, onSelect }: { player: PlayerSummary; selected: boolean; onSelect: (key: string) => void }) {
  const earlier = earlierTribes(player);
  const onlineServers = player.servers.filter((server) => server.online).map((server) => server.server);
  const allServers = player.servers.map((server) => server.server).join(', ');
  const onKey = (event: KeyboardEvent) => {
    if (event.key === 'Enter') onSelect(player.key);
  };
  return (
    <tr className="row-clickable" tabIndex={0} aria-selected={selected} onClick={() => onSelect(player.key)} onKeyDown={onKey}>
      <td>
        <div className="players-name">
          <span className={`players-dot${player.online ? ' players-dot-on' : ''}`} role="img" aria-label={player.online ? 'Online' : 'Offline'} />
          <span className="medium cell-ellipsis">{displayName(player)}</span>
        </div>
        {player.gamertag && player.name && <div className="players-sub cell-ellipsis">{player.name}</div>}
      </td>
      <td className="cell-ellipsis">
        {player.tribe ? player.tribe : <span className="muted">No tribe</span>}
        {earlier > 0 && (
          <div className="players-sub">
            {earlier} earlier tribe{earlier === 1 ? '' : 's'}
          </div>
        )}
      </td>
      <td className="cell-ellipsis" title={allServers}>
        {player.servers.map((server, index) => (
          <span key={server.serverId} className={server.online ? 'tone-text-ok' : undefined}>
            {index > 0 ? ', ' : ''}
            {server.server}
          </span>
        ))}
      </td>
      <td className="cell-ellipsis">
        {player.online ? <span className="tone-text-ok">On {onlineServers.join(', ')}</span> : <ShortTimeStamp at={player.lastSeen} />}
      </td>
    </tr>
  );
}

/** The directory's page; placeholder rows until the first answer. */
export function PlayerTable({ players, selected, onSelect }: { players: readonly PlayerSummary[] | null; selected: string | null; onSelect: (key: string) => void }) {
  return (
    <table className="table table-fixed players-table" aria-label="Players">
      <TableColumns columns={columns} />
      <tbody>
        {players === null ? (
          <SkeletonRows columns={columns.length} rows={8} />
        ) : (
          players.map((player) => <PlayerRow key={player.key} player={player} selected={player.key === selected} onSelect={onSelect} />)
        )}
      </tbody>
    </table>
  );
}
