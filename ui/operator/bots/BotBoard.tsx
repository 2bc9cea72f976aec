import { useCallback, useMemo, useState } from 'react';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { ListWithPanel } from '../../core/blocks/ListWithPanel.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { useRowSelection } from '../../core/blocks/use-row-selection.ts';
import { useLive } from '../../core/live-context.ts';
import { usePanelKeyboard } from '../../shared/lists/use-panel-keyboard.ts';
import { boardHeaderStatus, visibleBoardRows, type BoardFilter } from './board-rows.ts';
import { BoardList } from './BoardList.tsx';
import { BoardSidePanel } from './BoardSidePanel.tsx';
import { useBoardData } from './use-board-data.ts';
import { useBoardRows } from './use-board-rows.ts';
import './board.css';

const noAccounts: never[] = [];

/** Every bot of the service, grouped by state, with a side panel to give it to a customer, place and control it. */
export function BotBoard() {
  const { live } = useLive();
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
              <BoardList
                rows={sorted}
                visible={visible}
                counts={counts}
                filter={filter}
                search={search}
                selectedId={selection.selected}
                onFilter={setFilter}
                onSearch={setSearch}
                onClearFilters={clearFilters}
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
