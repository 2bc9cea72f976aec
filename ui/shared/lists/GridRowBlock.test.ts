import { describe, expect, it } from 'vitest';
import { rowBlocks, rowsPerBlock, type RowKind } from './GridRowBlock.tsx';

interface Row {
  id: string;
  ticking: boolean;
}

const kind: RowKind<Row> = { idOf: (row) => row.id, countsDown: (row) => row.ticking, Row: () => null };
const rows = (count: number, ticking: ReadonlySet<number> = new Set()): Row[] =>
  Array.from({ length: count }, (_, i) => ({ id: `r${i}`, ticking: ticking.has(i) }));

// A block told about a selection or a clock tick that is not its own would draw all its rows again for nothing.
describe('rowBlocks', () => {
  it('cuts the rows into blocks of rowsPerBlock with stable keys', () => {
    const blocks = rowBlocks(kind, rows(2 * rowsPerBlock + 1), null, null);
    expect(blocks.map((block) => [block.key, block.rows.length])).toEqual([
      [0, rowsPerBlock],
      [1, rowsPerBlock],
      [2, 1],
    ]);
    expect(rowBlocks(kind, [], 'r0', 5)).toEqual([]);
  });

  it.each([
    { case: 'selection in the second block', selected: 'r30', ticking: [], clock: 7, selectedIn: [1], clockIn: [] },
    { case: 'selection not among the rows', selected: 'gone', ticking: [], clock: 7, selectedIn: [], clockIn: [] },
    { case: 'a row counting down in the third block', selected: null, ticking: [50], clock: 7, selectedIn: [], clockIn: [2] },
    { case: 'rows counting down but no clock', selected: null, ticking: [0, 50], clock: null, selectedIn: [], clockIn: [] },
  ])('tells only the blocks concerned: $case', ({ selected, ticking, clock, selectedIn, clockIn }) => {
    const blocks = rowBlocks(kind, rows(3 * rowsPerBlock, new Set(ticking)), selected, clock);
    expect(blocks.flatMap((block) => (block.selectedId === null ? [] : [block.key]))).toEqual(selectedIn);
    expect(blocks.flatMap((block) => (block.clock === null ? [] : [block.key]))).toEqual(clockIn);
    for (const key of selectedIn) expect(blocks[key]?.selectedId).toBe(selected);
  });

  it('gives no block the clock when the rows never count down', () => {
    const still: RowKind<Row> = { idOf: kind.idOf, Row: kind.Row };
    expect(rowBlocks(still, rows(rowsPerBlock), null, 7).map((block) => block.clock)).toEqual([null]);
  });
});
