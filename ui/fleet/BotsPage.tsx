import { useCallback, useMemo, useState } from 'react';
import { ErrorBanner } from '../core/blocks/ErrorBanner.tsx';
import { ListWithPanel } from '../core/blocks/ListWithPanel.tsx';
import { PageHeader } from '../core/blocks/PageHeader.tsx';
import { useRowSelection } from '../core/blocks/use-row-selection.ts';
import { useLiveFeed, useLiveOverview } from '../core/live-context.ts';
import { useOpenRequest } from '../core/open-request.ts';
import { useAccess } from '../core/use-access.ts';
import { FilterBar } from '../shared/lists/FilterBar.tsx';
import { GridList } from '../shared/lists/GridList.tsx';
import { usePanelKeyboard } from '../shared/lists/use-panel-keyboard.ts';
import { botRights } from './bot-rights.ts';
import { groupFilterLabel, groupFilters, headerStatusLine, rowCountsDown, visibleRows, type GroupFilter } from './bot-rows.ts';
import { BotSidePanel } from './BotSidePanel.tsx';
import { botColumns, botRowKind } from './BotTableRow.tsx';
import { FleetSummary } from './FleetSummary.tsx';
import { useBotActions } from './use-bot-actions.ts';
import { useBotRows } from './use-bot-rows.ts';
import { useStartTimeReload } from './use-start-time-reload.ts';
import { useTickingClock } from './use-ticking-clock.ts';
import './bots-page.css';

const noServers: never[] = [];

const noBots = { title: 'No bots yet', text: 'Your bots show up here as soon as Fenwarden adds them to your account.' };

function noMatchText(search: string): string {
  const trimmed = search.trim();
  return `Nothing here matches this filter${trimmed ? ` and “${trimmed}”` : ''}.`;
}

/** The account's bots with their live state, a summary of the fleet, and each bot's details and controls. */
export function BotsPage() {
  const live = useLiveFeed();
  const { bots, servers, stats, activity, loadError, refresh } = useLiveOverview();
  const access = useAccess();
  const actions = useBotActions(refresh);
  const collator = useMemo(() => new Intl.Collator(), []);

  // Start times at or before this count as passed; it moves on when the earliest one passes.
  const [referenceTime, setReferenceTime] = useState(() => Date.now());
  const [filter, setFilter] = useState<GroupFilter>('all');
  const [search, setSearch] = useState('');
  const selection = useRowSelection<string>();

  const serverList = servers ?? noServers;
  const { rows, sorted, totals } = useBotRows(bots, live.instances, serverList, referenceTime, collator);
  // A clicked notification or the palette opens a bot through the address.
  useOpenRequest(rows === null ? undefined : (id) => rows.find((row) => row.bot.id === id), (row) => selection.select(row.bot.id));
  const visible = useMemo(() => (sorted === null ? [] : visibleRows(sorted, filter, search)), [sorted, filter, search]);

  const counts = totals?.counts ?? null;
  const clock = useTickingClock(totals !== null && totals.countingDown > 0);
  useStartTimeReload(totals?.earliestStart ?? null, () => {
    setReferenceTime(Date.now());
    void refresh();
  });

  const selectedRow = selection.selected === null ? undefined : rows?.find((row) => row.bot.id === selection.selected);
  // Asked of the one row, so a live change costs no walk over the list.
  const selectedHidden = selectedRow !== undefined && visibleRows([selectedRow], filter, search).length === 0;
  const selectedBot = selectedRow?.bot;
  const rights = useMemo(
    () => (selectedBot ? botRights(access.can('manageBots'), access, selectedBot) : null),
    [access, selectedBot],
  );

  const mayUseServer = useCallback((serverId: string) => access.coversServer(serverId), [access]);

  const { clear, toggle } = selection;
  const { table, panel, closePanel, selectByKeyboard } = usePanelKeyboard(selection, 'data-bot-id');

  // A filter or search chosen now that hides the open bot closes its panel.
  const chooseFilter = useCallback(
    (next: GroupFilter) => {
      if (selectedRow && visibleRows([selectedRow], next, search).length === 0) clear();
      setFilter(next);
    },
    [selectedRow, search, clear],
  );
  const changeSearch = useCallback(
    (next: string) => {
      if (selectedRow && visibleRows([selectedRow], filter, next).length === 0) clear();
      setSearch(next);
    },
    [selectedRow, filter, clear],
  );

  const clearFilters = useCallback(() => {
    setFilter('all');
    setSearch('');
  }, []);

  // A failure before anything loaded replaces the loading state: the banner alone, never a skeleton or an empty list.
  const failedFirstLoad = bots === null && loadError !== null;

  return (
    <>
      <PageHeader title="Bots" status={failedFirstLoad ? null : headerStatusLine(counts)} />
      <div className="page-body">
        {loadError !== null && <ErrorBanner message={`Couldn't load your bots: ${loadError}`} retry={refresh} />}
        {actions.actionError && <ErrorBanner message={actions.actionError} />}
        {totals !== null && totals.counts.all > 0 && (
          <FleetSummary running={totals.counts.running} all={totals.counts.all} players={totals.players} stats={stats} />
        )}
        {!failedFirstLoad && (
          <ListWithPanel
            panelWidth={320}
            panelKey={selection.selected}
            list={
              <GridList
                rows={sorted}
                visible={visible}
                kind={botRowKind}
                label="Bots"
                columns={botColumns}
                className="bot-grid"
                filterBar={
                  <FilterBar
                    filters={groupFilters}
                    labelOf={groupFilterLabel}
                    chosen={filter}
                    counts={counts}
                    search={search}
                    searchLabel="Search bots"
                    searchPlaceholder="Search bots"
                    onFilter={chooseFilter}
                    onSearch={changeSearch}
                  />
                }
                empty={noBots}
                noMatch={{ title: 'No bots match', text: noMatchText(search) }}
                onClearFilters={clearFilters}
                selectedId={selection.selected}
                clock={clock}
                onToggle={toggle}
                onSelect={selectByKeyboard}
                tableRef={table}
              />
            }
            panel={
              selectedRow && (
                <BotSidePanel
                  row={selectedRow}
                  clock={rowCountsDown(selectedRow) ? clock : 0}
                  servers={serverList}
                  bots={bots ?? []}
                  activity={activity}
                  rights={rights ?? { manage: false, note: null }}
                  mayUseServer={mayUseServer}
                  hidden={selectedHidden}
                  actions={actions}
                  collator={collator}
                  panelRef={panel}
                  onClose={closePanel}
                />
              )
            }
          />
        )}
      </div>
    </>
  );
}
