import { ChevronLeft, ChevronRight, Search } from 'lucide-react';
import { useEffect, useState } from 'react';
import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { ListWithPanel } from '../../core/blocks/ListWithPanel.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { useLive } from '../../core/live-context.ts';
import { useAccess } from '../../core/use-access.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { SegmentedChoice } from '../../shared/wallet/SegmentedChoice.tsx';
import { PlayerPanel } from './PlayerPanel.tsx';
import { PlayerTable } from './PlayerTable.tsx';
import { displayName, filtersActive, playerPageCount, playersPath, type PlayerList } from './player-rules.ts';
import './players-screen.css';

export const PLAYER_SEARCH_DELAY_MS = 300;
export const PLAYER_POLL_MS = 20_000;

type Status = 'all' | 'online' | 'offline';
const statuses: readonly (readonly [Status, string])[] = [
  ['all', 'Everyone'],
  ['online', 'Online'],
  ['offline', 'Offline'],
];

/** The account's directory of players, page by page, refreshing while open, with one player's panel. */
export function PlayersScreen() {
  const allowed = useAccess().can('viewRequests');
  return allowed ? (
    <Players />
  ) : (
    <>
      <PageHeader title="Players" />
      <div className="page-body">
        <EmptyState title="You can't see player data" text="Ask the account owner for the Requests permission." />
      </div>
    </>
  );
}

function Players() {
  const { servers } = useLive();
  const [text, setText] = useState('');
  const [q, setQ] = useState('');
  const [status, setStatus] = useState<Status>('all');
  const [serverId, setServerId] = useState('');
  const [page, setPage] = useState(0);
  const [selected, setSelected] = useState<string | null>(null);
  // Polls every 20 s; the key changes with the filters, so the timer starts over with them.
  const list = useServiceData<PlayerList>(playersPath(q, status, page, serverId), {
    pollMs: PLAYER_POLL_MS,
    keepWhileLoading: true,
  });

  useEffect(() => {
    const wanted = text.trim();
    if (wanted === q) return;
    const timer = setTimeout(() => {
      setQ(wanted);
      setPage(0);
    }, PLAYER_SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [text, q]);

  const data = list.data;
  const active = filtersActive(q, status, serverId);
  const pages = data ? playerPageCount(data.total, data.pageSize) : 1;
  const chosen = data?.players.find((player) => player.key === selected);
  const statusLine = data ? `${data.onlineNow.toLocaleString()} online now. ${data.total.toLocaleString()} ${active ? 'match' : 'seen'} on your servers.` : 'Loading…';
  const toggle = (key: string) => setSelected((current) => (current === key ? null : key));

  const listBlock = (
    <div className="panel">
      <div className="players-toolbar">
        <div className="players-search">
          <Search className="players-search-icon" size={14} aria-hidden="true" />
          <input
            className="text-field"
            type="search"
            aria-label="Search players"
            placeholder="Gamertag, name, tribe, implant or XUID"
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
        </div>
        <SegmentedChoice
          label="Status"
          choices={statuses}
          value={status}
          onChange={(value) => {
            setStatus(value);
            setPage(0);
          }}
        />
        <select
          className="select players-select"
          aria-label="Server"
          value={serverId}
          onChange={(event) => {
            setServerId(event.target.value);
            setPage(0);
          }}
        >
          <option value="">All servers</option>
          {(servers ?? []).map((server) => (
            <option key={server.id} value={server.id}>
              {server.name}
            </option>
          ))}
        </select>
      </div>
      {data !== undefined && data.players.length === 0 ? (
        active ? (
          <EmptyState title="No one matches" text="Try another search, or set the filters back to everyone on all servers." />
        ) : (
          <EmptyState title="No players yet" text="Players show up here once a bot is on one of your servers and sees them." />
        )
      ) : (
        <PlayerTable players={data?.players ?? null} selected={selected} onSelect={toggle} />
      )}
      {data !== undefined && data.total > data.pageSize && (
        <nav className="players-pager" aria-label="Pages">
          <span>
            Page {page + 1} of {pages}
          </span>
          <button type="button" className="button button-secondary button-small button-icon" aria-label="Previous page" disabled={page <= 0} onClick={() => setPage(page - 1)}>
            <ChevronLeft size={14} aria-hidden="true" />
          </button>
          <button type="button" className="button button-secondary button-small button-icon" aria-label="Next page" disabled={page + 1 >= pages} onClick={() => setPage(page + 1)}>
            <ChevronRight size={14} aria-hidden="true" />
          </button>
        </nav>
      )}
    </div>
  );

  return (
    <>
      <PageHeader title="Players" status={statusLine} />
      <div className="page-body">
        {list.error !== null && <ErrorBanner message={list.error} retry={list.retry} />}
        <ListWithPanel
          list={listBlock}
          panelWidth={420}
          panelKey={selected}
          panel={selected === null ? undefined : <PlayerPanel playerKey={selected} title={chosen ? displayName(chosen, 'Player') : 'Player'} onClose={() => setSelected(null)} />}
        />
      </div>
    </>
  );
}
