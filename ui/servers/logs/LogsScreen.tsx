import { ChevronLeft, ChevronRight, RefreshCw } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { shortBotId } from '../../core/bot-status.ts';
import { navigate, useAddressQuery } from '../../core/hash-router.ts';
import { useLiveOverview } from '../../core/live-context.ts';
import { groupedNumber } from '../../core/number-format.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { PagerBar } from '../../shared/pager/Pager.tsx';
import { SearchBox } from '../../shared/lists/SearchBox.tsx';
import { ServerSelect } from '../list-filters/ServerSelect.tsx';
import { FilterChip } from './FilterChip.tsx';
import { LogsTable } from './LogsTable.tsx';
import { logKindLabel, type LogEntry } from './log-entry-text.ts';
import { anyFilterActive, changedQuery, filterSignature, filtersOf, logsPath, logsRequestPath, type FilterKey } from './log-filters.ts';
import './logs-screen.css';

interface LogPage {
  rows: LogEntry[];
  types: string[];
  counts?: Record<string, number>;
  next?: string | null;
}

/** How long the search waits after the last key before it filters. */
export const SEARCH_DELAY_MS = 400;

/** The account's merged history, filtered by what the address says, newest first, page by page. */
export function LogsScreen() {
  const query = useAddressQuery();
  const filters = useMemo(() => filtersOf(query), [query]);
  const signature = filterSignature(filters);
  const { servers, bots } = useLiveOverview();

  // The cursor stack belongs to one filter signature; any other signature starts again at the first page.
  const [paging, setPaging] = useState<{ signature: string; stack: (string | null)[] }>({ signature, stack: [null] });
  const stack = paging.signature === signature ? paging.stack : [null];
  const cursor = stack[stack.length - 1] ?? null;
  const page = useServiceData<LogPage>(logsRequestPath(filters, cursor));

  // The last counts and kinds stay until an answer brings new ones: the kind chips don't blink out while a page loads.
  const [counts, setCounts] = useState<{ from: LogPage | undefined; counts: Record<string, number> | null; types: string[] | null }>({
    from: undefined,
    counts: null,
    types: null,
  });
  if (page.data !== counts.from) setCounts({ from: page.data, counts: page.data?.counts ?? counts.counts, types: page.data?.types ?? counts.types });

  // The field keeps the text as typed and follows `q` when the address changes it.
  const [search, setSearch] = useState({ text: filters.q, q: filters.q });
  if (search.q !== filters.q) setSearch({ text: search.text.trim() === filters.q ? search.text : filters.q, q: filters.q });

  const setFilters = (changes: Partial<Record<FilterKey, string>>) => {
    navigate(logsPath(changedQuery(query, changes)), { replace: true });
  };

  useEffect(() => {
    const wanted = search.text.trim();
    if (wanted === filters.q) return;
    const timer = setTimeout(() => navigate(logsPath(changedQuery(query, { q: wanted })), { replace: true }), SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [search.text, filters.q, query]);

  const serverNames = useMemo(() => new Map((servers ?? []).map((server) => [server.id, server.name])), [servers]);
  const shown = page.data;
  const offered = counts.types ?? [];
  const active = anyFilterActive(filters);
  const chosen = filters.types;
  const countedKinds = chosen.length > 0 ? offered.filter((kind) => chosen.includes(kind)) : offered;
  const total = counts.counts === null ? null : countedKinds.reduce((sum, kind) => sum + (counts.counts?.[kind] ?? 0), 0);
  const status = total === null || shown === undefined ? 'Loading…' : `${groupedNumber(total)} ${active ? 'match' : 'logged'}. Newest first.`;

  const toggleKind = (kind: string) => {
    const next = chosen.includes(kind) ? chosen.filter((each) => each !== kind) : [...chosen, kind];
    setFilters({ types: next.join(',') });
  };
  const refresh = () => {
    if (stack.length > 1) setPaging({ signature, stack: [null] });
    else void page.reload();
  };
  const playerLabel = filters.player === '' ? '' : `Player: ${filters.name || filters.player.slice(2)}`;
  const botLabel = filters.botId === '' ? '' : `Bot ${shortBotId(filters.botId)}`;

  return (
    <>
      <PageHeader
        title="Logs"
        status={status}
        actions={
          <button type="button" className="button button-secondary" onClick={refresh}>
            <RefreshCw size={14} aria-hidden="true" />
            Refresh
          </button>
        }
      />
      <div className="page-body">
        {page.error !== null && <ErrorBanner message={page.error} retry={page.retry} />}
        <div className="panel">
          <div className="logs-chips" role="group" aria-label="Kinds">
            <button type="button" className="chip" aria-pressed={chosen.length === 0} onClick={() => setFilters({ types: '' })}>
              Everything
            </button>
            {offered.map((kind) => (
              <button key={kind} type="button" className="chip" aria-pressed={chosen.includes(kind)} onClick={() => toggleKind(kind)}>
                {logKindLabel(kind)}
                {counts.counts !== null && <span className="chip-count">{groupedNumber(counts.counts[kind] ?? 0)}</span>}
              </button>
            ))}
          </div>
          <div className="logs-filters">
            <SearchBox
              className="logs-search"
              label="Search logs"
              placeholder="Name, word, kit, reason…"
              value={search.text}
              onChange={(text) => setSearch({ text, q: filters.q })}
            />
            <ServerSelect servers={servers} value={filters.serverId} onChange={(serverId) => setFilters({ serverId })} />
            <select className="select" aria-label="Bot" value={filters.botId} onChange={(event) => setFilters({ botId: event.target.value })}>
              <option value="">All bots</option>
              {(bots ?? []).map((bot) => (
                <option key={bot.id} value={bot.id}>
                  Bot {shortBotId(bot.id)}
                </option>
              ))}
            </select>
            <label className="logs-date">
              From
              <input className="text-field" type="date" value={filters.from} max={filters.to || undefined} onChange={(event) => setFilters({ from: event.target.value })} />
            </label>
            <label className="logs-date">
              To
              <input className="text-field" type="date" value={filters.to} min={filters.from || undefined} onChange={(event) => setFilters({ to: event.target.value })} />
            </label>
          </div>
          {(playerLabel !== '' || botLabel !== '') && (
            <div className="logs-active">
              {playerLabel !== '' && <FilterChip label={playerLabel} onClear={() => setFilters({ player: '', name: '' })} />}
              {botLabel !== '' && <FilterChip label={botLabel} onClear={() => setFilters({ botId: '' })} />}
            </div>
          )}
          {shown !== undefined && shown.rows.length === 0 ? (
            active ? (
              <EmptyState title="Nothing matches" text="Try other kinds, another search, or a wider date range." />
            ) : (
              <EmptyState title="Nothing logged yet" text="What your bots, players and users do shows up here as it happens." />
            )
          ) : (
            <LogsTable rows={shown?.rows ?? null} serverNames={serverNames} />
          )}
          {shown !== undefined && (stack.length > 1 || Boolean(shown.next)) && (
            <PagerBar where={`Page ${stack.length}`} ruled>
              <button
                type="button"
                className="button button-secondary button-small"
                disabled={stack.length <= 1}
                onClick={() => setPaging({ signature, stack: stack.slice(0, -1) })}
              >
                <ChevronLeft size={14} aria-hidden="true" />
                Newer
              </button>
              <button
                type="button"
                className="button button-secondary button-small"
                disabled={!shown.next}
                onClick={() => setPaging({ signature, stack: [...stack, shown.next ?? null] })}
              >
                Older
                <ChevronRight size={14} aria-hidden="true" />
              </button>
            </PagerBar>
          )}
        </div>
      </div>
    </>
  );
}
