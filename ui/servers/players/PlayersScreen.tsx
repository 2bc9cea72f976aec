import { useEffect, useState } from 'react';
import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { ListWithPanel } from '../../core/blocks/ListWithPanel.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { useLiveOverview } from '../../core/live-context.ts';
import { groupedNumber } from '../../core/number-format.ts';
import { useOpenRequest } from '../../core/open-request.ts';
import { useAccess } from '../../core/use-access.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { NoAccessPage } from '../../shared/NoAccessPage.tsx';
import { NumberedPager } from '../../shared/pager/Pager.tsx';
import { SegmentedChoice } from '../../shared/wallet/SegmentedChoice.tsx';
import { SearchBox } from '../../shared/lists/SearchBox.tsx';
import { ServerSelect } from '../list-filters/ServerSelect.tsx';
import { PlayerPanel } from './PlayerPanel.tsx';
import { PlayersOnline } from './PlayersOnline.tsx';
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
  return allowed ? <Players /> : <NoAccessPage title="Players" heading="You can't see player data" text="Ask the account owner for the Requests permission." />;
}

function Players() {
  const { servers } = useLiveOverview();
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
  const statusLine = data ? `${groupedNumber(data.onlineNow)} online now. ${groupedNumber(data.total)} ${active ? 'match' : 'seen'} on your servers.` : 'Loading…';
  const toggle = (key: string) => setSelected((current) => (current === key ? null : key));
  // The palette opens a player through the address; the panel loads the player by key.
  useOpenRequest((key) => key, setSelected);

  const listBlock = (
    <div className="panel">
      <div className="players-toolbar">
        <SearchBox className="players-search" label="Search players" placeholder="Gamertag, name, tribe, implant or XUID" value={text} onChange={setText} />
        <SegmentedChoice
          label="Status"
          choices={statuses}
          value={status}
          onChange={(value) => {
            setStatus(value);
            setPage(0);
          }}
        />
        <ServerSelect
          className="select players-select"
          servers={servers}
          value={serverId}
          onChange={(id) => {
            setServerId(id);
            setPage(0);
          }}
        />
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
      {data !== undefined && data.total > data.pageSize && <NumberedPager page={page} pages={pages} onPage={setPage} ruled />}
    </div>
  );

  return (
    <>
      <PageHeader title="Players" status={statusLine} />
      <div className="page-body">
        <PlayersOnline listServerId={serverId} />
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
