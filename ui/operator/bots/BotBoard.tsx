import { useCallback, useMemo, useState } from 'react';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { ListWithPanel } from '../../core/blocks/ListWithPanel.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { useRowSelection } from '../../core/blocks/use-row-selection.ts';
import { useLiveFeed } from '../../core/live-context.ts';
import { FilterBar } from '../../shared/lists/FilterBar.tsx';
import { GridList } from '../../shared/lists/GridList.tsx';
import { usePanelKeyboard } from '../../shared/lists/use-panel-keyboard.ts';
import { boardFilterLabel, boardFilters, boardHeaderStatus, noMatchText, visibleBoardRows, type BoardFilter } from './board-rows.ts';
import { BoardSidePanel } from './BoardSidePanel.tsx';
import { boardColumns, boardRowKind } from './BoardTableRow.tsx';
import { useBoardData } from './use-board-data.ts';
import { useBoardRows } from './use-board-rows.ts';
import './board.css';

const noAccounts: never[] = [];

const noBots = { title: 'No bots yet', text: 'Bots appear here once a PC running the agent is approved under PCs. Each Windows user on it is one bot.' };

/** Every bot of the service, grouped by state, with a side panel to give it to a customer, place and control it. */
export function BotBoard() {
  const live = useLiveFeed();
  const board = useBoardData(live.instances, live.ready);
  const collator = useMemo(() => new Intl.Collator(), []);
  const { rows, sorted, counts } = useBoardRows(board.data?.bots, live.instances, collator);
  const [filter, setFilter] = useState<BoardFilter>('all');
  const [search, setSearch] = useState('');
  const visible = useMemo(() => (sorted === null ? [] : visibleBoardRows(sorted, filter, search)), [sorted, filter, search]);
  const selection = useRowSelection<string>();
  // Looked up among all rows: a filter that hides the bot leaves its panel open.
  const selectedRow = selection.selected === null ? undefined : rows?.find((row) => row.record.id === selection.selected);

  const { panel, table, closePanel, selectByKeyboard } = usePanelKeyboard(selection, 'data-bot-id');

  const clearFilters = useCallback(() => {
    setFilter('all');
    setSearch('');
  }, []);

  const failedFirstLoad = board.data === undefined && board.error !== null;
  return (
    <>
      <PageHeader title="Bots" status={failedFirstLoad ? null : boardHeaderStatus(counts)} />
      <div className="page-body">
        {board.error !== null && <ErrorBanner message={board.error} retry={board.retry} />}
        {!failedFirstLoad && (
          <ListWithPanel
            panelWidth={360}
            panelKey={selection.selected}
            list={
              <GridList
                rows={sorted}
                visible={visible}
                kind={boardRowKind}
                label="Bots"
                columns={boardColumns}
                className="board-grid"
                filterBar={
                  <FilterBar
                    filters={boardFilters}
                    labelOf={boardFilterLabel}
                    chosen={filter}
                    counts={counts}
                    search={search}
                    searchLabel="Search"
                    searchPlaceholder="Customer, server, user"
                    searchClassName="board-search"
                    onFilter={setFilter}
                    onSearch={setSearch}
                  />
                }
                empty={noBots}
                noMatch={{ title: 'Nothing matches', text: noMatchText(search) }}
                onClearFilters={clearFilters}
                selectedId={selection.selected}
                onToggle={selection.toggle}
                onSelect={selectByKeyboard}
                tableRef={table}
              />
            }
            panel={
              selectedRow && (
                <BoardSidePanel
                  key={selectedRow.record.id}
                  row={selectedRow}
                  accounts={board.data?.accounts ?? noAccounts}
                  reloadBoard={board.reload}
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
