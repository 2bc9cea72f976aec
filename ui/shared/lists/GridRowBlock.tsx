import { memo, useRef, type ComponentType } from 'react';
import type { GridRowHandlers } from './grid-row.ts';
import { useNearView } from './use-near-view.ts';

/** How many rows share one block. */
export const rowsPerBlock = 25;

/** A row's height before it was ever drawn. */
const estimatedRowHeight = 60;

export interface GridRowProps<Row> extends GridRowHandlers {
  row: Row;
  selected: boolean;
  /** The ticking clock for a row that counts down; null for the others, so a tick leaves them alone. */
  clock: number | null;
}

/**
 * How a list draws its rows; a module-level constant, so that blocks compare it by identity. The row component
 * should be memoised, so that a block drawn again draws only its changed rows.
 */
export interface RowKind<Row> {
  idOf: (row: Row) => string;
  /** Whether the row shows a countdown and so takes the ticking clock; without it no row does. */
  countsDown?: (row: Row) => boolean;
  Row: ComponentType<GridRowProps<Row>>;
}

export interface GridRowBlockProps<Row> extends GridRowHandlers {
  kind: RowKind<Row>;
  rows: readonly Row[];
  /** The selected row's id when it is in this block, else null. */
  selectedId: string | null;
  /** The ticking clock when a row of this block counts down, else null. */
  clock: number | null;
  /** Drawn at once, before it is known where the list is scrolled to. */
  initiallyNear: boolean;
}

function sameRows<Row>(a: readonly Row[], b: readonly Row[]): boolean {
  return a.length === b.length && a.every((row, i) => row === b[i]);
}

function GridRowBlockOf<Row>({ kind, rows, selectedId, clock, initiallyNear, onToggle, onSelect }: GridRowBlockProps<Row>) {
  const element = useRef<HTMLDivElement>(null);
  const { near, lastHeight } = useNearView(element, initiallyNear);
  const { idOf, countsDown, Row } = kind;
  return (
    <div
      ref={element}
      role="none"
      className="grid-list-block"
      style={near ? undefined : { height: lastHeight ?? rows.length * estimatedRowHeight }}
    >
      {near &&
        rows.map((row) => {
          const id = idOf(row);
          return (
            <Row
              key={id}
              row={row}
              selected={id === selectedId}
              clock={clock !== null && countsDown?.(row) === true ? clock : null}
              onToggle={onToggle}
              onSelect={onSelect}
            />
          );
        })}
    </div>
  );
}

/**
 * A run of rows drawn together. A live change re-draws only the block that holds the changed row, and a block far
 * from view stands in as empty space of its last height: a long list then costs what a short one does.
 */
export const GridRowBlock = memo(
  GridRowBlockOf,
  (before, after) =>
    before.kind === after.kind &&
    before.selectedId === after.selectedId &&
    before.clock === after.clock &&
    before.onToggle === after.onToggle &&
    before.onSelect === after.onSelect &&
    sameRows(before.rows, after.rows),
) as typeof GridRowBlockOf;

export interface RowBlock<Row> {
  readonly key: number;
  readonly rows: readonly Row[];
  readonly selectedId: string | null;
  readonly clock: number | null;
}

/**
 * The visible rows cut into blocks, each told only what concerns its own rows: the selection when it holds the
 * selected row, the clock when one of its rows counts down.
 */
export function rowBlocks<Row>(kind: RowKind<Row>, rows: readonly Row[], selectedId: string | null, clock: number | null): RowBlock<Row>[] {
  const { idOf, countsDown } = kind;
  const blocks: RowBlock<Row>[] = [];
  for (let start = 0; start < rows.length; start += rowsPerBlock) {
    const part = rows.slice(start, start + rowsPerBlock);
    blocks.push({
      key: start / rowsPerBlock,
      rows: part,
      selectedId: selectedId !== null && part.some((row) => idOf(row) === selectedId) ? selectedId : null,
      clock: clock !== null && countsDown !== undefined && part.some(countsDown) ? clock : null,
    });
  }
  return blocks;
}
