import type { Ref } from 'react';
import { EmptyState } from '../core/blocks/EmptyState.tsx';
import { SkeletonRows } from '../core/blocks/SkeletonRows.tsx';
import { BotFilterBar } from './BotFilterBar.tsx';
import type { BotRow, GroupCounts, GroupFilter } from './bot-rows.ts';
import { BotRowBlock, rowBlocks } from './BotRowBlock.tsx';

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

function noMatchText(search: string): string {
  const trimmed = search.trim();
  return `Nothing here matches this filter${trimmed ? ` and “${trimmed}”` : ''}.`;
}

/**
 * The list panel: filter bar, then the table of bots or what stands in for it. The table is a grid of rows rather
 * than a table element, so that each row is laid out and painted on its own and rows out of view cost nothing.
 */
export function BotList(props: BotListProps) {
  const { rows, visible, counts, filter, search, selectedId, clock, tableRef } = props;
  if (rows !== null && rows.length === 0) {
    return (
      <div className="panel">
        <EmptyState title="No bots yet" text="Your bots show up here as soon as Fenwarden adds them to your account." />
      </div>
    );
  }
  const nothingVisible = rows !== null && visible.length === 0;
  return (
    <div className="panel bot-list">
      <BotFilterBar filter={filter} counts={counts} search={search} onFilter={props.onFilter} onSearch={props.onSearch} />
      {nothingVisible ? (
        <EmptyState
          title="No bots match"
          text={noMatchText(search)}
          action={
            <button type="button" className="button button-secondary" onClick={props.onClearFilters}>
              Clear filters
            </button>
          }
        />
      ) : (
        <div ref={tableRef} role="table" aria-label="Bots" aria-busy={rows === null || undefined} className="bot-grid">
          <div role="rowgroup">
            <div role="row" className="bot-grid-head">
              <div role="columnheader">Server</div>
              <div role="columnheader">State</div>
              <div role="columnheader" className="bot-grid-number">
                Players
              </div>
              <div role="columnheader" className="bot-grid-number">
                Uptime
              </div>
              <div role="columnheader">Bot</div>
            </div>
          </div>
          {rows === null ? (
            <table className="table table-fixed bot-grid-skeleton" aria-hidden="true">
              <colgroup>
                <col />
                <col className="bot-col-state" />
                <col className="bot-col-players" />
                <col className="bot-col-uptime" />
                <col className="bot-col-bot" />
              </colgroup>
              <tbody>
                <SkeletonRows columns={5} />
              </tbody>
            </table>
          ) : (
            <div role="rowgroup">
              {rowBlocks(visible, selectedId, clock).map((block) => (
                <BotRowBlock
                  key={block.key}
                  rows={block.rows}
                  selectedId={block.selectedId}
                  clock={block.clock}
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
