import { Search } from 'lucide-react';
import type { Ref } from 'react';
import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { SkeletonRows } from '../../core/blocks/SkeletonRows.tsx';
import { boardFilterLabel, boardFilters, noMatchText, type BoardCounts, type BoardFilter, type BoardRow } from './board-rows.ts';
import { boardBlocks, BoardRowBlock } from './BoardRowBlock.tsx';

export interface BoardListProps {
  /** null before the first load. */
  rows: readonly BoardRow[] | null;
  visible: readonly BoardRow[];
  counts: BoardCounts | null;
  filter: BoardFilter;
  search: string;
  selectedId: string | null;
  onFilter: (filter: BoardFilter) => void;
  onSearch: (search: string) => void;
  onClearFilters: () => void;
  onToggle: (botId: string) => void;
  onSelect: (botId: string) => void;
  tableRef?: Ref<HTMLDivElement>;
}

/** The chips, the search and the table of bots, or what stands in for them. */
export function BoardList(props: BoardListProps) {
  const { rows, visible, counts, filter, search, selectedId, tableRef } = props;
  if (rows !== null && rows.length === 0) {
    return (
      <div className="panel">
        <EmptyState title="No bots yet" text="Bots appear here once a PC running the agent is approved under PCs. Each Windows user on it is one bot." />
      </div>
    );
  }
  return (
    <div className="panel">
      <div className="board-filter-bar">
        <div className="board-chips" role="group" aria-label="Show">
          {boardFilters.map((each) => (
            <button key={each} type="button" className="chip" aria-pressed={filter === each} disabled={counts === null} onClick={() => props.onFilter(each)}>
              {boardFilterLabel(each)}
              {counts && (
                <>
                  {' '}
                  <span className="chip-count">{counts[each]}</span>
                </>
              )}
            </button>
          ))}
        </div>
        <label className="board-search">
          <Search className="board-search-icon" size={14} aria-hidden="true" />
          <input
            className="text-field"
            type="search"
            aria-label="Search"
            placeholder="Customer, server, user"
            value={search}
            onChange={(event) => props.onSearch(event.target.value)}
            onKeyDown={(event) => {
              // Escape empties the search and does nothing else; with an empty search it closes the panel.
              if (event.key !== 'Escape' || search === '') return;
              event.preventDefault();
              props.onSearch('');
            }}
          />
        </label>
      </div>
      {rows !== null && visible.length === 0 ? (
        <EmptyState
          title="Nothing matches"
          text={noMatchText(search)}
          action={
            <button type="button" className="button button-secondary" onClick={props.onClearFilters}>
              Clear filters
            </button>
          }
        />
      ) : (
        <div ref={tableRef} role="table" aria-label="Bots" aria-busy={rows === null || undefined} className="board-grid">
          <div role="rowgroup">
            <div role="row" className="board-head">
              <div role="columnheader">Bot</div>
              <div role="columnheader">Customer</div>
              <div role="columnheader">Server</div>
              <div role="columnheader">State</div>
              <div role="columnheader" className="board-number">
                Uptime
              </div>
            </div>
          </div>
          {rows === null ? (
            <table className="table table-fixed" aria-hidden="true">
              <tbody>
                <SkeletonRows columns={5} />
              </tbody>
            </table>
          ) : (
            <div role="rowgroup">
              {boardBlocks(visible, selectedId).map((block) => (
                <BoardRowBlock
                  key={block.key}
                  rows={block.rows}
                  selectedId={block.selectedId}
                  initiallyNear={block.key < 2}
                  onToggle={props.onToggle}
                  onSelect={props.onSelect}
                />
              ))}
            </div>
          )}
        </div>
      )}
    </div>
  );
}
