import { memo, useRef } from 'react';
import { rowCountsDown, type BotRow } from './bot-rows.ts';
import { BotTableRow } from './BotTableRow.tsx';
import { useNearView } from '../shared/lists/use-near-view.ts';

/** How many rows share one block. */
export const rowsPerBlock = 25;

/** A row's height before it was ever drawn. */
const estimatedRowHeight = 60;

export interface BotRowBlockProps {
  rows: readonly BotRow[];
  /** The selected bot when it is in this block, else null. */
  selectedId: string | null;
  /** The ticking clock when a row of this block counts down, else null. */
  clock: number | null;
  /** Drawn at once, before it is known where the list is scrolled to. */
  initiallyNear: boolean;
  onToggle: (botId: string) => void;
  onSelect: (botId: string) => void;
}

function sameRows(a: readonly BotRow[], b: readonly BotRow[]): boolean {
  return a.length === b.length && a.every((row, i) => row === b[i]);
}

/**
 * A run of rows drawn together. A live change re-draws only the block that holds the changed row, and a block far
 * from view stands in as empty space of its last height: a long list then costs what a short one does.
 */
export const BotRowBlock = memo(
  function BotRowBlock({ rows, selectedId, clock, initiallyNear, onToggle, onSelect }: BotRowBlockProps) {
    const element = useRef<HTMLDivElement>(null);
    const { near, lastHeight } = useNearView(element, initiallyNear);
    return (
      <div
        ref={element}
        role="none"
        className="bot-grid-block"
        style={near ? undefined : { height: lastHeight ?? rows.length * estimatedRowHeight }}
      >
        {near &&
          rows.map((row) => (
            <BotTableRow
              key={row.bot.id}
              row={row}
              selected={row.bot.id === selectedId}
              clock={clock !== null && rowCountsDown(row) ? clock : null}
              onToggle={onToggle}
              onSelect={onSelect}
            />
          ))}
      </div>
    );
  },
  (before, after) =>
    before.selectedId === after.selectedId &&
    before.clock === after.clock &&
    before.onToggle === after.onToggle &&
    before.onSelect === after.onSelect &&
    sameRows(before.rows, after.rows),
);

export interface RowBlock {
  readonly key: number;
  readonly rows: readonly BotRow[];
  readonly selectedId: string | null;
  readonly clock: number | null;
}

/** The visible rows cut into blocks, each told only what concerns its own rows. */
export function rowBlocks(rows: readonly BotRow[], selectedId: string | null, clock: number): RowBlock[] {
  const blocks: RowBlock[] = [];
  for (let start = 0; start < rows.length; start += rowsPerBlock) {
    const part = rows.slice(start, start + rowsPerBlock);
    blocks.push({
      key: start / rowsPerBlock,
      rows: part,
      selectedId: selectedId !== null && part.some((row) => row.bot.id === selectedId) ? selectedId : null,
      clock: part.some(rowCountsDown) ? clock : null,
    });
  }
  return blocks;
}
