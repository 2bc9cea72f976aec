import type { Ref } from 'react';
import { FilterBar } from '../shared/lists/FilterBar.tsx';
import { GridList, type GridColumn } from '../shared/lists/GridList.tsx';
import { groupFilterLabel, groupFilters, type BotRow, type GroupCounts, type GroupFilter } from './bot-rows.ts';
import { botRowKind } from './BotTableRow.tsx';

export interface BotListProps {
  /** null while the overview has not loaded. */
  rows: readonly BotRow[] | null;
  visible: readonly BotRow[];
  counts: GroupCounts | null;
  filter: GroupFilter;
  search: string;
  selectedId: string | null;
  clock: number;
  onFilter: (filter: GroupFilter) => void;
  onSearch: (search: string) => void;
  onClearFilters: () => void;
  onToggle: (botId: string) => void;
  onSelect: (botId: string) => void;
  tableRef?: Ref<HTMLDivElement>;
}

const columns: readonly GridColumn[] = [
  { label: 'Server' },
  { label: 'State', skeletonWidth: '42%' },
  { label: 'Players', numeric: true, skeletonWidth: '72px' },
  { label: 'Uptime', numeric: true, skeletonWidth: '76px' },
  { label: 'Bot', skeletonWidth: '72px' },
];

const empty = { title: 'No bots yet', text: 'Your bots show up here as soon as Fenwarden adds them to your account.' };

function noMatchText(search: string): string {
  const trimmed = search.trim();
  return `Nothing here matches this filter${trimmed ? ` and “${trimmed}”` : ''}.`;
}

/** The list panel of the bots page: group chips, the search, and the table of bots. */
export function BotList(props: BotListProps) {
  const { filter, counts, search } = props;
  return (
    <GridList
      rows={props.rows}
      visible={props.visible}
      kind={botRowKind}
      label="Bots"
      columns={columns}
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
          onFilter={props.onFilter}
          onSearch={props.onSearch}
        />
      }
      empty={empty}
      noMatch={{ title: 'No bots match', text: noMatchText(search) }}
      onClearFilters={props.onClearFilters}
      selectedId={props.selectedId}
      clock={props.clock}
      onToggle={props.onToggle}
      onSelect={props.onSelect}
      tableRef={props.tableRef}
    />
  );
}
