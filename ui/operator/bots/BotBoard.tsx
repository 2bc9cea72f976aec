import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { ListWithPanel } from '../../core/blocks/ListWithPanel.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { useRowSelection } from '../../core/blocks/use-row-selection.ts';
import { useLive } from '../../core/live-context.ts';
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

  // Closing the panel puts the keyboard back on the bot's row.
  const table = useRef<HTMLDivElement>(null);
  const { clear, select, toggle } = selection;
  const closePanel = useCallback(() => {
    const id = selection.selected;
    clear();
    if (id === null) return;
    const element = Array.from(table.current?.querySelectorAll<HTMLElement>('[data-bot-id]') ?? []).find((each) => each.dataset.botId === id);
    element?.focus();
  }, [clear, selection.selected]);

  // Opened from the keyboard, the keyboard moves into the panel.
  const panel = useRef<HTMLElement>(null);
  const [keyboardOpenings, setKeyboardOpenings] = useState(0);
  const selectByKeyboard = useCallback(
    (botId: string) => {
      select(botId);
      setKeyboardOpenings((count) => count + 1);
    },
    [select],
  );
  useEffect(() => {
    if (keyboardOpenings > 0) panel.current?.focus();
  }, [keyboardOpenings]);
  useEffect(() => {
    if (selection.selected === null) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !event.defaultPrevented) closePanel();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [selection.selected, closePanel]);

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
                onToggle={toggle}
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
