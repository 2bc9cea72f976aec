import type { Ref } from 'react';
import { FilterBar } from '../../shared/lists/FilterBar.tsx';
import { GridList, type GridColumn } from '../../shared/lists/GridList.tsx';
import { boardFilterLabel, boardFilters, noMatchText, type BoardCounts, type BoardFilter, type BoardRow } from './board-rows.ts';
import { boardRowKind } from './BoardTableRow.tsx';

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

const columns: readonly GridColumn[] = [{ label: 'Bot' }, { label: 'Customer' }, { label: 'Server' }, { label: 'State' }, { label: 'Uptime', numeric: true }];

const empty = { title: 'No bots yet', text: 'Bots appear here once a PC running the agent is approved under PCs. Each Windows user on it is one bot.' };

/** The chips, the search and the table of bots, or what stands in for them. */
export function BoardList(props: BoardListProps) {
  const { filter, counts, search } = props;
  return (
    <GridList
      rows={props.rows}
      visible={props.visible}
      kind={boardRowKind}
      label="Bots"
      columns={columns}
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
          onFilter={props.onFilter}
          onSearch={props.onSearch}
        />
      }
      empty={empty}
      noMatch={{ title: 'Nothing matches', text: noMatchText(search) }}
      onClearFilters={props.onClearFilters}
      selectedId={props.selectedId}
      onToggle={props.onToggle}
      onSelect={props.onSelect}
      tableRef={props.tableRef}
    />
  );
}
