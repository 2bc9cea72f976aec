import { botStatus, statusGroups, type BotStatus, type StatusGroup } from '../../core/bot-status.ts';
import type { InstanceMap, InstanceView } from '../../core/live-types.ts';
import type { AdminBotRecord } from './board-types.ts';

// The board's rows: each bot record with the live state laid over it, in board order, counted and filtered.

export interface BoardRow {
  readonly record: AdminBotRecord;
  readonly view: InstanceView | undefined;
  readonly state: string;
  readonly connected: boolean;
  readonly status: BotStatus;
  readonly spawn: string | null;
  readonly playerCount: number | null;
  readonly detail: string | null;
}

function text(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

function count(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

/** A value the live state holds wins over the record's. */
function liveValue(section: Readonly<Record<string, unknown>> | undefined, field: string, fallback: unknown): unknown {
  return section !== undefined && field in section && section[field] !== undefined ? section[field] : fallback;
}

export function boardRow(record: AdminBotRecord, view: InstanceView | undefined): BoardRow {
  const section = view?.sections.instance;
  const state = text(liveValue(section, 'state', record.live.state)) ?? record.state;
  const connected = view ? view.online : record.online;
  return {
    record,
    view,
    state,
    connected,
    status: botStatus(state, connected),
    spawn: text(liveValue(section, 'spawn', record.live.spawn)),
    playerCount: count(liveValue(section, 'playerCount', record.live.playerCount)),
    detail: text(liveValue(section, 'detail', record.live.detail)),
  };
}

function sameLive(a: AdminBotRecord['live'], b: AdminBotRecord['live']): boolean {
  return a.state === b.state && a.spawn === b.spawn && a.playerCount === b.playerCount && a.detail === b.detail;
}

/** Records equal field by field: every board load brings new objects with mostly the same values. */
function sameRecord(a: AdminBotRecord, b: AdminBotRecord): boolean {
  if (a === b) return true;
  const keys = Object.keys(a) as (keyof AdminBotRecord)[];
  return (
    keys.length === Object.keys(b).length &&
    keys.every((key) => (key === 'live' ? sameLive(a.live, b.live) : Object.is(a[key], b[key])))
  );
}

/** Rows with what they were built from, handed to the next build. */
export interface BuiltBoard {
  readonly records: readonly AdminBotRecord[];
  readonly instances: InstanceMap;
  readonly rows: readonly BoardRow[];
  readonly places: ReadonlyMap<string, number>;
}

/**
 * The rows in the order of the records. Between loads only live values change: then only the rows of the bots the
 * live state changed are built again. A new load keeps every row whose record and live view are as before, so a
 * reload re-draws only what it changed.
 */
export function buildBoard(records: readonly AdminBotRecord[], instances: InstanceMap, previous?: BuiltBoard): BuiltBoard {
  if (previous && previous.records === records) {
    if (previous.instances === instances) return previous;
    let rows: BoardRow[] | null = null;
    for (const id of instances.changedKeys(previous.instances)) {
      const place = previous.places.get(id);
      const earlier = place === undefined ? undefined : previous.rows[place];
      if (place === undefined || earlier === undefined) continue;
      rows ??= previous.rows.slice();
      rows[place] = boardRow(earlier.record, instances.get(id));
    }
    return { records, instances, rows: rows ?? previous.rows, places: previous.places };
  }
  const byId = new Map(previous?.rows.map((row) => [row.record.id, row]));
  const rows = records.map((record) => {
    const view = instances.get(record.id);
    const earlier = byId.get(record.id);
    if (earlier && earlier.view === view && sameRecord(earlier.record, record)) return earlier;
    return boardRow(record, view);
  });
  return { records, instances, rows, places: new Map(records.map((record, i) => [record.id, i])) };
}

/** Customer names and Windows users in the locale's order, each as a number, worked out once per load. */
export interface NameRanks {
  readonly customers: ReadonlyMap<string, number>;
  readonly users: ReadonlyMap<string, number>;
}

function ranksOf(names: Iterable<string>, collator: Intl.Collator): Map<string, number> {
  const sorted = [...new Set(names)].sort((a, b) => collator.compare(a, b) || (a < b ? -1 : a > b ? 1 : 0));
  return new Map(sorted.map((name, rank) => [name, rank]));
}

export function nameRanks(records: readonly AdminBotRecord[], collator: Intl.Collator): NameRanks {
  return {
    customers: ranksOf(records.flatMap((record) => (record.account === null ? [] : [record.account])), collator),
    users: ranksOf(records.map((record) => record.windowsUser), collator),
  };
}

/** Rows in board order with what it was worked out from, handed to the next sort. */
export interface SortedBoard {
  readonly rows: readonly BoardRow[];
  readonly from: readonly BoardRow[];
  readonly ranks: NameRanks;
  /** Places in `from`, in board order. */
  readonly order: readonly number[];
  /** Each place's sort key (group, customer, Windows user as one number). */
  readonly keys: readonly number[];
}

function sortKey(row: BoardRow, ranks: NameRanks): number {
  const pool = ranks.customers.size;
  const users = ranks.users.size + 1;
  const customer = row.record.account === null ? pool : (ranks.customers.get(row.record.account) ?? pool);
  const user = ranks.users.get(row.record.windowsUser) ?? users - 1;
  return (statusGroups[row.status.group].order * (pool + 1) + customer) * users + user;
}

function comparePlaces(rows: readonly BoardRow[], keys: readonly number[], a: number, b: number): number {
  const byKey = (keys[a] ?? 0) - (keys[b] ?? 0);
  if (byKey !== 0) return byKey;
  const idA = rows[a]?.record.id ?? '';
  const idB = rows[b]?.record.id ?? '';
  return idA < idB ? -1 : idA > idB ? 1 : 0;
}

/**
 * The places whose row changed group since `previous`, when that is all that changed (same records, same places);
 * null when the order has to be worked out from scratch.
 */
function movedPlaces(rows: readonly BoardRow[], previous: SortedBoard, ranks: NameRanks): number[] | null {
  const { from } = previous;
  if (previous.ranks !== ranks || from.length !== rows.length) return null;
  const moved: number[] = [];
  for (let i = 0; i < rows.length; i++) {
    const x = from[i] as BoardRow;
    const y = rows[i] as BoardRow;
    if (x === y) continue;
    if (x.record !== y.record) return null;
    if (x.status.group !== y.status.group) moved.push(i);
  }
  return moved;
}

/**
 * Group order (attention, progress, running, idle), then customer name and then Windows user in the locale's order.
 * Bots in the pool come after every customer: a stand-in name such as "~" would sort before letters under locale
 * collation. Ties go by bot id, so the order never depends on the answer's. Between loads a live change moves only
 * the rows that changed group, each to its place found by halving, instead of sorting every row again.
 */
export function sortBoard(rows: readonly BoardRow[], ranks: NameRanks, previous?: SortedBoard): SortedBoard {
  const moved = previous ? movedPlaces(rows, previous, ranks) : null;
  let order: number[];
  let keys: number[];
  if (previous && moved !== null) {
    if (moved.length === 0) return { ...previous, rows: previous.from === rows ? previous.rows : previous.order.map((i) => rows[i] as BoardRow), from: rows };
    keys = previous.keys.slice();
    const leaving = new Set(moved);
    order = previous.order.filter((place) => !leaving.has(place));
    for (const place of moved) keys[place] = sortKey(rows[place] as BoardRow, ranks);
    for (const place of moved) {
      let low = 0;
      let high = order.length;
      while (low < high) {
        const middle = (low + high) >>> 1;
        if (comparePlaces(rows, keys, order[middle] as number, place) < 0) low = middle + 1;
        else high = middle;
      }
      order.splice(low, 0, place);
    }
  } else {
    keys = rows.map((row) => sortKey(row, ranks));
    order = rows.map((_, i) => i).sort((a, b) => comparePlaces(rows, keys, a, b));
  }
  return { rows: order.map((i) => rows[i] as BoardRow), from: rows, ranks, order, keys };
}

export type BoardFilter = 'all' | StatusGroup | 'pool';

export const boardFilters: readonly BoardFilter[] = ['all', 'attention', 'progress', 'running', 'idle', 'pool'];

export function boardFilterLabel(filter: BoardFilter): string {
  if (filter === 'all') return 'All';
  if (filter === 'pool') return 'In the pool';
  return statusGroups[filter].label;
}

export type BoardCounts = Readonly<Record<BoardFilter, number>>;

export function boardCounts(rows: readonly BoardRow[]): BoardCounts {
  const counts = { all: rows.length, attention: 0, progress: 0, running: 0, idle: 0, pool: 0 };
  for (const row of rows) {
    counts[row.status.group]++;
    if (row.record.accountId === null) counts.pool++;
  }
  return counts;
}

function matches(row: BoardRow, needle: string): boolean {
  const { record } = row;
  return [record.account, record.server, record.windowsUser, record.machine, record.id].some(
    (value) => value !== null && value.toLowerCase().includes(needle),
  );
}

/** Whether a row passes the chip and the search (trimmed, any case; empty passes everything). */
export function passes(row: BoardRow, filter: BoardFilter, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (filter === 'pool' ? row.record.accountId !== null : filter !== 'all' && row.status.group !== filter) return false;
  return needle === '' || matches(row, needle);
}

export function visibleBoardRows(rows: readonly BoardRow[], filter: BoardFilter, search: string): readonly BoardRow[] {
  if (filter === 'all' && search.trim() === '') return rows;
  return rows.filter((row) => passes(row, filter, search));
}

/** "12 of 40 running. 3 in the pool. 2 need attention." */
export function boardHeaderStatus(counts: BoardCounts | null): string {
  if (counts === null) return 'Loading…';
  const line = `${counts.running} of ${counts.all} running. ${counts.pool} in the pool.`;
  return counts.attention > 0 ? `${line} ${counts.attention} need attention.` : line;
}

/** The "Nothing matches" sentence, with the search as typed when its trimmed form is not empty. */
export function noMatchText(search: string): string {
  return `No bot matches this filter${search.trim() !== '' ? ` and “${search}”` : ''}.`;
}

/** One decimal and "%"; null without a figure. */
export function uptimeText(value: number | null | undefined): string | null {
  return typeof value === 'number' && Number.isFinite(value) ? `${value.toFixed(1)}%` : null;
}
