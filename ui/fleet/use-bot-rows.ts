import { useMemo, useState } from 'react';
import type { InstanceMap } from '../core/live-types.ts';
import type { BotRecord, ServerRecord } from '../core/overview-types.ts';
import { rowTotals, type RowTotals } from './bot-row-totals.ts';
import { buildBotRows, serverRanks, sortBotRows, type BotRow, type BuiltRows, type RowSources, type SortedRows } from './bot-rows.ts';

export interface BotRowsView {
  /** In the order of the bot records; null while the overview has not loaded. */
  rows: readonly BotRow[] | null;
  /** In display order. */
  sorted: readonly BotRow[] | null;
  /** Counts, players and countdowns of all rows; null while the overview has not loaded. */
  totals: RowTotals | null;
}

class RowsMemory {
  private lastBuild: BuiltRows | undefined;
  private lastTotals: RowTotals | undefined;
  private lastSort: SortedRows | undefined;

  build(input: RowSources): { rows: readonly BotRow[]; totals: RowTotals } {
    this.lastBuild = buildBotRows(input, this.lastBuild);
    this.lastTotals = rowTotals(this.lastBuild, this.lastTotals);
    return { rows: this.lastBuild.rows, totals: this.lastTotals };
  }

  sort(rows: readonly BotRow[], ranks: ReadonlyMap<string, number>): readonly BotRow[] {
    this.lastSort = sortBotRows(rows, ranks, this.lastSort);
    return this.lastSort.rows;
  }
}

/**
 * The page's rows, sorted and counted. Each step hands its last result to the next run, so a live change costs what
 * it touches: unchanged rows keep their objects, only changed rows are counted again, the order is not worked out
 * again while no row changed group or server, and equal counts stay the same object.
 */
export function useBotRows(
  bots: readonly BotRecord[] | null,
  instances: InstanceMap,
  servers: readonly ServerRecord[],
  referenceTime: number,
  collator: Intl.Collator,
): BotRowsView {
  // One memory for the page's life: each step's last result, handed to its next run.
  const [memory] = useState(() => new RowsMemory());
  const built = useMemo(
    () => (bots === null ? null : memory.build({ bots, instances, servers, referenceTime })),
    [memory, bots, instances, servers, referenceTime],
  );
  const rows = built?.rows ?? null;

  const ranks = useMemo(() => serverRanks(servers, collator), [servers, collator]);
  const sorted = useMemo(() => (rows === null ? null : memory.sort(rows, ranks)), [memory, rows, ranks]);

  return { rows, sorted, totals: built?.totals ?? null };
}
