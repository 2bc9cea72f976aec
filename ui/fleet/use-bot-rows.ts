import { useMemo, useRef } from 'react';
import type { InstanceMap } from '../core/live-types.ts';
import type { BotRecord, ServerRecord } from '../core/overview-types.ts';
import {
  buildBotRows,
  groupCounts,
  groupFilters,
  playersOnServers,
  serverRanks,
  sortBotRows,
  type BotRow,
  type BuiltRows,
  type GroupCounts,
  type SortedRows,
} from './bot-rows.ts';

export interface BotRowsView {
  /** In the order of the bot records; null while the overview has not loaded. */
  rows: readonly BotRow[] | null;
  /** In display order. */
  sorted: readonly BotRow[] | null;
  counts: GroupCounts | null;
  players: number | null;
}

/**
 * The page's rows, sorted and counted. Each step hands its last result to the next run, so a live change costs what
 * it touches: unchanged rows keep their objects, the order is not worked out again while no row changed group or
 * server, and equal counts stay the same object.
 */
export function useBotRows(
  bots: readonly BotRecord[] | null,
  instances: InstanceMap,
  servers: readonly ServerRecord[],
  referenceTime: number,
  collator: Intl.Collator,
): BotRowsView {
  const lastBuild = useRef<BuiltRows | undefined>(undefined);
  const rows = useMemo(() => {
    if (bots === null) return null;
    lastBuild.current = buildBotRows({ bots, instances, servers, referenceTime }, lastBuild.current);
    return lastBuild.current.rows;
  }, [bots, instances, servers, referenceTime]);

  const ranks = useMemo(() => serverRanks(servers, collator), [servers, collator]);
  const lastSort = useRef<SortedRows | undefined>(undefined);
  const sorted = useMemo(() => {
    if (rows === null) return null;
    lastSort.current = sortBotRows(rows, ranks, lastSort.current);
    return lastSort.current.rows;
  }, [rows, ranks]);

  const lastCounts = useRef<GroupCounts | null>(null);
  const counts = useMemo(() => {
    const next = rows === null ? null : groupCounts(rows);
    const last = lastCounts.current;
    if (next && last && groupFilters.every((group) => next[group] === last[group])) return last;
    lastCounts.current = next;
    return next;
  }, [rows]);

  const players = useMemo(() => (rows === null ? null : playersOnServers(rows)), [rows]);
  return { rows, sorted, counts, players };
}
