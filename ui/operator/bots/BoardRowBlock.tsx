import { memo, useRef } from 'react';
import type { BoardRow } from './board-rows.ts';
import { BoardTableRow } from './BoardTableRow.tsx';
import { useNearView } from '../../shared/lists/use-near-view.ts';

/** How many rows share one block. */
export const boardRowsPerBlock = 25;

/** A row's height before it was ever drawn. */
const estimatedRowHeight = 60;

interface BoardRowBlockProps {
  rows: readonly BoardRow[];
  /** The selected bot when it is in this block, else null. */
  selectedId: string | null;
  initiallyNear: boolean;
  onToggle: (botId: string) => void;
  onSelect: (botId: string) => void;
}

function sameRows(a: readonly BoardRow[], b: readonly BoardRow[]): boolean {
  return a.length === b.length && a.every((row, i) => row === b[i]);
}

/**
 * A run of rows drawn together: a live change re-draws only the block that holds the changed row, and a block far
 * from view stands in as empty space of its last height, so thousands of bots cost what a screenful does.
 */
export const BoardRowBlock = memo(
  function BoardRowBlock({ rows, selectedId, initiallyNear, onToggle, onSelect }: BoardRowBlockProps) {
    const element = useRef<HTMLDivElement>(null);
    const { near, lastHeight } = useNearView(element, initiallyNear);
    return (
      <div ref={element} role="none" className="board-block" style={near ? undefined : { height: lastHeight ?? rows.length * estimatedRowHeight }}>
        {near &&
          rows.map((row) => (
            <BoardTableRow key={row.record.id} row={row} selected={row.record.id === selectedId} onToggle={onToggle} onSelect={onSelect} />
          ))}
      </div>
    );
  },
  (before, after) =>
    before.selectedId === after.selectedId &&
    before.onToggle === after.onToggle &&
    before.onSelect === after.onSelect &&
    sameRows(before.rows, after.rows),
);

export interface BoardBlock {
  readonly key: number;
  readonly rows: readonly BoardRow[];
  readonly selectedId: string | null;
}

/** The visible rows cut into blocks, each told only whether it holds the selected bot. */
export function boardBlocks(rows: readonly BoardRow[], selectedId: string | null): BoardBlock[] {
  const blocks: BoardBlock[] = [];
  for (let start = 0; start < rows.length; start += boardRowsPerBlock) {
    const part = rows.slice(start, start + boardRowsPerBlock);
    blocks.push({
      key: start / boardRowsPerBlock,
      rows: part,
      selectedId: selectedId !== null && part.some((row) => row.record.id === selectedId) ? selectedId : null,
    });
  }
  return blocks;
}
