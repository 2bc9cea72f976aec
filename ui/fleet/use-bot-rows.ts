import { useMemo, useRef } from 'react';
import type { InstanceMap } from '../core/live-types.ts';
import type { BotRecord, ServerRecord } from '../core/overview-types.ts';
import { rowTotals, type RowTotals } from './bot-row-totals.ts';
import { buildBotRows, serverRanks, sortBotRows, type BotRow, type BuiltRows, type SortedRows } from './bot-rows.ts';

export interface BotRowsView {
  /** In the order of the bot records; null while the overview has not loaded. */
  rows: readonly BotRow[] | null;
  /** In display order. */
  sorted: readonly BotRow[] | null;
  /** Counts, players and countdowns of all rows; null while the overview has not loaded. */
  totals: RowTotals | null;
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
  const lastBuild = useRef<BuiltRows | undefined>(undefined);
  const lastTotals = useRef<RowTotals | undefined>(undefined);
  const built = useMemo(() => {
    if (bots === null) return null;
    lastBuild.current = buildBotRows({ bots, instances, servers, referenceTime }, lastBuild.current);
    lastTotals.current = rowTotals(lastBuild.current, lastTotals.current);
    return { rows: lastBuild.current.rows, totals: lastTotals.current };
  }, [bots, instances, servers, referenceTime]);
  const rows = built?.rows ?? null;

  const ranks = useMemo(() => serverRanks(servers, collator), [servers, collator]);
  const lastSort = useRef<SortedRows | undefined>(undefined);
  const sorted = useMemo(() => {
    if (rows === null) return null;
    lastSort.current = sortBotRows(rows, ranks, lastSort.current);
    return lastSort.current.rows;
  }, [rows, ranks]);

  return { rows, sorted, totals: built?.totals ?? null };
}
