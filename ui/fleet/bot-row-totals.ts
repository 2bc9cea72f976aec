import { groupCounts, groupFilters, playersOnServers, rowCountsDown, earliestStartTime, type BotRow, type BuiltRows, type GroupCounts } from './bot-rows.ts';

/** What the page shows about all rows together. */
export interface RowTotals {
  /** The rows these totals are of. */
  readonly rows: readonly BotRow[];
  /** The same object while no count changes. */
  readonly counts: GroupCounts;
  /** The players on the account's servers, each server counted once; null when none reports any. */
  readonly players: number | null;
  /** How many rows show a countdown. */
  readonly countingDown: number;
  /** The earliest pending start of all rows, or null. */
  readonly earliestStart: number | null;
  // Each server's players summed, and how many rows report some: enough while no server has two bots.
  readonly playerSum: number;
  readonly reportingPlayers: number;
}

function reportsPlayers(row: BotRow): boolean {
  return row.bot.serverId !== null && row.players !== null;
}

function countAll(rows: readonly BotRow[]): RowTotals {
  let playerSum = 0;
  let reportingPlayers = 0;
  let countingDown = 0;
  for (const row of rows) {
    if (reportsPlayers(row)) {
      playerSum += row.players ?? 0;
      reportingPlayers++;
    }
    if (rowCountsDown(row)) countingDown++;
  }
  return {
    rows,
    counts: groupCounts(rows),
    players: playersOnServers(rows),
    countingDown,
    earliestStart: earliestStartTime(rows),
    playerSum,
    reportingPlayers,
  };
}

/** The earlier totals moved by the rows that changed: out with each place's old row, in with its new one. */
function countChanges(built: BuiltRows, previous: RowTotals, at: readonly number[]): RowTotals {
  const counts = { ...previous.counts };
  let { playerSum, reportingPlayers, countingDown } = previous;
  for (const place of at) {
    const before = previous.rows[place];
    const after = built.rows[place];
    if (before === undefined || after === undefined) continue;
    counts[before.status.group]--;
    counts[after.status.group]++;
    if (reportsPlayers(before)) {
      playerSum -= before.players ?? 0;
      reportingPlayers--;
    }
    if (reportsPlayers(after)) {
      playerSum += after.players ?? 0;
      reportingPlayers++;
    }
    countingDown += Number(rowCountsDown(after)) - Number(rowCountsDown(before));
  }
  return {
    rows: built.rows,
    counts,
    players: reportingPlayers > 0 ? playerSum : null,
    countingDown,
    // Only live values changed, and start times come from the records.
    earliestStart: previous.earliestStart,
    playerSum,
    reportingPlayers,
  };
}

/**
 * The totals of a build. When the build knows which rows changed since the rows `previous` was counted from, only
 * those are counted again; otherwise all of them.
 */
export function rowTotals(built: BuiltRows, previous?: RowTotals): RowTotals {
  if (previous !== undefined && previous.rows === built.rows) return previous;
  const changes = built.changes;
  const next =
    previous !== undefined && changes !== null && changes.base === previous.rows
      ? countChanges(built, previous, changes.at)
      : countAll(built.rows);
  const last = previous?.counts;
  if (last && groupFilters.every((group) => next.counts[group] === last[group])) return { ...next, counts: last };
  return next;
}
