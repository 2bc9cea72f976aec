import { useState } from 'react';
import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { SkeletonRows } from '../../core/blocks/SkeletonRows.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import { withQuery } from '../../core/service-path.ts';
import { useAccess } from '../../core/use-access.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { NoAccessPage } from '../../shared/NoAccessPage.tsx';
import { useEconomyValues } from '../../shared/economy/use-economy-values.ts';
import { NumberedPager } from '../../shared/pager/Pager.tsx';
import { LedgerList } from '../../shared/wallet/LedgerList.tsx';
import { SegmentedChoice } from '../../shared/wallet/SegmentedChoice.tsx';
import { formatDuration, formatPoints, ledgerKinds, type LedgerEntry } from '../../shared/wallet/wallet-format.ts';
import './leaderboards.css';

type Board = 'points' | 'playtime';

interface BoardEntry {
  xuid: string;
  gamertag: string | null;
  value: number;
}

interface Season {
  id: string;
  name: string;
  endedAt: string;
  points: BoardEntry[];
  playtime: BoardEntry[];
}

interface LedgerPage {
  total: number;
  page: number;
  pageSize: number;
  rows: LedgerEntry[];
}

const periods: readonly (readonly [string, string])[] = [
  ['all', 'All time'],
  ['month', '30 days'],
  ['week', '7 days'],
  ['day', '24 hours'],
];

/** Pages of a ledger: at least one, and none with a page size of 0. */
export function pageCount(total: number, pageSize: number): number {
  return pageSize > 0 ? Math.max(1, Math.ceil(total / pageSize)) : 1;
}

/** The board's columns; the points board names the account's currency over its values. */
function boardColumns(valueLabel: string): readonly TableColumn[] {
  return [
    { label: '#', width: 56, className: 'boards-number' },
    { label: 'Player' },
    { label: valueLabel, width: 160, className: 'boards-number' },
  ];
}
const playtimeColumns = boardColumns('Played');

function boardValue(board: Board, value: number, currency: string): string {
  return board === 'points' ? `${formatPoints(value)} ${currency}` : formatDuration(value);
}

/** The account's boards by points and by time played, its points history and past seasons. */
export function LeaderboardsScreen() {
  const allowed = useAccess().can('viewRequests');
  return allowed ? <Leaderboards /> : <NoAccessPage title="Leaderboards" heading="You can't see this" text="Ask the account owner for the Requests and players permission." />;
}

function Leaderboards() {
  const { currency } = useEconomyValues();
  const [board, setBoard] = useState<Board>('points');
  const [period, setPeriod] = useState('all');
  const entries = useServiceData<BoardEntry[]>(withQuery('/account/economy/leaderboard', { board, period }));
  const seasons = useServiceData<Season[]>('/account/economy/seasons');
  return (
    <>
      <PageHeader title="Leaderboards" status={`The top 100 by ${currency} held and by time played, on all your servers.`} />
      <div className="page-body">
        {entries.error !== null && <ErrorBanner message={entries.error} retry={entries.retry} />}
        <div className="boards-columns">
          <section className="panel boards-panel" aria-labelledby="board-title">
            <div className="boards-toolbar">
              <h2 id="board-title" className="boards-title">
                Leaderboard
              </h2>
              <SegmentedChoice label="Board" choices={[['points', currency], ['playtime', 'Playtime']] as const} value={board} onChange={setBoard} />
              {board === 'playtime' && (
                <select className="select boards-select" aria-label="Period" value={period} onChange={(event) => setPeriod(event.target.value)}>
                  {periods.map(([code, label]) => (
                    <option key={code} value={code}>
                      {label}
                    </option>
                  ))}
                </select>
              )}
            </div>
            <table className="table table-fixed">
              <TableColumns columns={board === 'points' ? boardColumns(currency) : playtimeColumns} />
              <tbody>
                {entries.data === undefined ? (
                  <SkeletonRows columns={3} rows={8} />
                ) : (
                  entries.data.map((entry, index) => (
                    <tr key={entry.xuid}>
                      <td className={`boards-number${index < 3 ? ' semibold' : ''}`}>{index + 1}</td>
                      <td className="cell-ellipsis" title={`XUID ${entry.xuid}`}>
                        {entry.gamertag ?? <span className="muted">Unknown</span>}
                      </td>
                      <td className="boards-number">{boardValue(board, entry.value, currency)}</td>
                    </tr>
                  ))
                )}
              </tbody>
            </table>
            {entries.data !== undefined && entries.data.length === 0 && (
              <EmptyState
                title="Nobody yet"
                text={board === 'points' ? `Players show up here once they have ${currency}.` : 'Playtime is counted while a bot is on the server.'}
              />
            )}
          </section>
          <PointsHistory currency={currency} />
        </div>
        {seasons.data !== undefined && seasons.data.length > 0 && <PastSeasons seasons={seasons.data} currency={currency} />}
      </div>
    </>
  );
}

function PointsHistory({ currency }: { currency: string }) {
  const [kind, setKind] = useState('');
  const [page, setPage] = useState(0);
  const ledger = useServiceData<LedgerPage>(withQuery('/account/economy/ledger', { page, reason: kind }));
  // A failed read reads as an empty page.
  const shown: LedgerPage | undefined = ledger.error !== null ? { total: 0, page: 0, pageSize: 50, rows: [] } : ledger.data;
  const pages = shown ? pageCount(shown.total, shown.pageSize) : 1;
  return (
    <section className="panel boards-panel" aria-labelledby="history-title">
      <div className="boards-toolbar">
        <h2 id="history-title" className="boards-title">
          {currency} history
        </h2>
        <select
          className="select boards-select"
          aria-label="Kind"
          value={kind}
          onChange={(event) => {
            setKind(event.target.value);
            setPage(0);
          }}
        >
          <option value="">Everything</option>
          {ledgerKinds.map(([code, label]) => (
            <option key={code} value={code}>
              {label}
            </option>
          ))}
        </select>
      </div>
      <div className="boards-ledger">
        <LedgerList entries={shown?.rows} showPlayer />
      </div>
      {shown !== undefined && shown.total > shown.pageSize && <NumberedPager page={page} pages={pages} onPage={setPage} />}
    </section>
  );
}

function SeasonBoard({ caption, entries, render }: { caption: string; entries: readonly BoardEntry[]; render: (value: number) => string }) {
  return (
    <div className="season-board">
      <div className="wallet-caption">{caption}</div>
      {entries.length === 0 ? (
        <div className="muted">Nobody</div>
      ) : (
        <ol className="season-list">
          {entries.slice(0, 3).map((entry, index) => (
            <li key={entry.xuid}>
              {index + 1}. {entry.gamertag ?? 'Unknown'} · {render(entry.value)}
            </li>
          ))}
        </ol>
      )}
    </div>
  );
}

function PastSeasons({ seasons, currency }: { seasons: readonly Season[]; currency: string }) {
  return (
    <section className="panel boards-panel boards-seasons" aria-labelledby="seasons-title">
      <h2 id="seasons-title" className="boards-title">
        Past seasons
      </h2>
      {seasons.map((season) => (
        <div key={season.id} className="season-row">
          <div>
            <div className="semibold">{season.name}</div>
            <div className="muted text-12">Ended {new Date(season.endedAt).toLocaleDateString()}</div>
          </div>
          <SeasonBoard caption={currency} entries={season.points} render={(value) => formatPoints(value)} />
          <SeasonBoard caption="Playtime" entries={season.playtime} render={(value) => formatDuration(value)} />
        </div>
      ))}
    </section>
  );
}
