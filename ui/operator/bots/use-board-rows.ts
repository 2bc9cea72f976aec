import { useMemo, useState } from 'react';
import type { InstanceMap } from '../../core/live-types.ts';
import { boardCounts, buildBoard, nameRanks, sortBoard, type BoardCounts, type BoardRow, type BuiltBoard, type NameRanks, type SortedBoard } from './board-rows.ts';
import type { AdminBotRecord } from './board-types.ts';

class BoardMemory {
  private built: BuiltBoard | undefined;
  private sorted: SortedBoard | undefined;

  build(records: readonly AdminBotRecord[], instances: InstanceMap): readonly BoardRow[] {
    this.built = buildBoard(records, instances, this.built);
    return this.built.rows;
  }

  sort(rows: readonly BoardRow[], ranks: NameRanks): readonly BoardRow[] {
    this.sorted = sortBoard(rows, ranks, this.sorted);
    return this.sorted.rows;
  }
}

export interface BoardRowsView {
  /** In the order of the records; null before the first load. */
  rows: readonly BoardRow[] | null;
  /** In board order. */
  sorted: readonly BoardRow[] | null;
  counts: BoardCounts | null;
}

/**
 * The board's rows, sorted and counted. Each step hands its last result to its next run, so a live change costs the
 * rows it touches, and the order is worked out again only when a row changed group or a load brought new records.
 */
export function useBoardRows(records: readonly AdminBotRecord[] | undefined, instances: InstanceMap, collator: Intl.Collator): BoardRowsView {
  const [memory] = useState(() => new BoardMemory());
  const rows = useMemo(() => (records === undefined ? null : memory.build(records, instances)), [memory, records, instances]);
  const ranks = useMemo(() => (records === undefined ? null : nameRanks(records, collator)), [records, collator]);
  const sorted = useMemo(() => (rows === null || ranks === null ? null : memory.sort(rows, ranks)), [memory, rows, ranks]);
  const counts = useMemo(() => (rows === null ? null : boardCounts(rows)), [rows]);
  return { rows, sorted, counts };
}
