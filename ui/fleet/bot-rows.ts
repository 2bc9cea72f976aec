import type { InstanceMap, InstanceView } from '../core/live-types.ts';
import type { BotRecord, ServerRecord } from '../core/overview-types.ts';
import {
  botStatus,
  currentlyConnected,
  currentStateWord,
  pendingStartStatus,
  statusGroups,
  type BotStatus,
  type StatusGroup,
} from '../core/bot-status.ts';

// One row of the bots page per bot of the overview: the record and its live instance combined, live values first.

export interface BotRow {
  readonly bot: BotRecord;
  readonly live: InstanceView | undefined;
  readonly server: ServerRecord | undefined;
  /** The live state word, else the record's. */
  readonly state: string;
  readonly connected: boolean;
  /** When a pending start happens (a time value), while it lies ahead of the page's reference time; else null. */
  readonly startTime: number | null;
  readonly status: BotStatus;
  readonly spawn: string | null;
  /** Players on the bot's server: the highest count any bot on that server reports. */
  readonly players: number | null;
  readonly detail: string | null;
  readonly rawDetail: string | null;
}

export interface RowSources {
  readonly bots: readonly BotRecord[];
  readonly instances: InstanceMap;
  readonly servers: readonly ServerRecord[];
  /** Start times at or before it count as passed. */
  readonly referenceTime: number;
}

function text(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

function count(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

function startTimeOf(bot: BotRecord, referenceTime: number): number | null {
  if (!bot.startsAt || !(bot.autoJoin || bot.startRequested)) return null;
  const time = Date.parse(bot.startsAt);
  return Number.isFinite(time) && time > referenceTime ? time : null;
}

function buildRow(bot: BotRecord, live: InstanceView | undefined, server: ServerRecord | undefined, startTime: number | null): BotRow {
  const state = currentStateWord(bot, live);
  const connected = currentlyConnected(bot, live);
  const section = live?.sections.instance;
  return {
    bot,
    live,
    server,
    state,
    connected,
    startTime,
    status: startTime !== null && connected ? pendingStartStatus : botStatus(state, connected),
    spawn: text(section?.spawn),
    players: count(section?.playerCount),
    detail: text(section?.detail),
    rawDetail: text(section?.rawDetail),
  };
}

const rowFields = [
  'live',
  'state',
  'connected',
  'startTime',
  'status',
  'spawn',
  'players',
  'detail',
  'rawDetail',
] as const satisfies readonly (keyof BotRow)[];

/** Records equal field by field; every overview load brings new objects with mostly the same values. */
function sameRecord<T extends object>(a: T | undefined, b: T | undefined): boolean {
  if (a === b) return true;
  if (!a || !b) return false;
  const keys = Object.keys(a) as (keyof T)[];
  return keys.length === Object.keys(b).length && keys.every((key) => Object.is(a[key], b[key]));
}

function sameRow(a: BotRow, b: BotRow): boolean {
  return rowFields.every((field) => Object.is(a[field], b[field])) && sameRecord(a.bot, b.bot) && sameRecord(a.server, b.server);
}

const serverIndexes = new WeakMap<readonly ServerRecord[], ReadonlyMap<string, ServerRecord>>();

/** The servers by id; built once per server list, since live changes leave the list alone. */
function serversById(servers: readonly ServerRecord[]): ReadonlyMap<string, ServerRecord> {
  let index = serverIndexes.get(servers);
  if (!index) {
    index = new Map(servers.map((server) => [server.id, server]));
    serverIndexes.set(servers, index);
  }
  return index;
}

const sharedServerSets = new WeakMap<readonly BotRecord[], ReadonlySet<string>>();

/** The servers that more than one bot is on; usually none, as a server has one bot. */
function sharedServers(bots: readonly BotRecord[]): ReadonlySet<string> {
  let shared = sharedServerSets.get(bots);
  if (!shared) {
    const seen = new Set<string>();
    const twice = new Set<string>();
    for (const bot of bots) {
      if (bot.serverId === null) continue;
      if (seen.has(bot.serverId)) twice.add(bot.serverId);
      seen.add(bot.serverId);
    }
    shared = twice;
    sharedServerSets.set(bots, shared);
  }
  return shared;
}

const placeIndexes = new WeakMap<readonly BotRecord[], ReadonlyMap<string, number>>();

/** Each bot's place in the list by id; built once per bot list. */
function placesById(bots: readonly BotRecord[]): ReadonlyMap<string, number> {
  let places = placeIndexes.get(bots);
  if (!places) {
    places = new Map(bots.map((bot, i) => [bot.id, i]));
    placeIndexes.set(bots, places);
  }
  return places;
}

/** What a build changed against the rows it was handed. */
export interface RowChanges {
  /** The earlier build's rows. */
  readonly base: readonly BotRow[];
  /** The places whose row is another object than in `base`; every other place holds the same row. */
  readonly at: readonly number[];
}

/** Rows with what they were built from, handed back to the next build. */
export interface BuiltRows {
  readonly sources: RowSources;
  readonly rows: readonly BotRow[];
  /** Known when only live values changed since the earlier build and no server has two bots; else null. */
  readonly changes: RowChanges | null;
}

/**
 * Only live values changed and no server is shared: the rows of the bots whose live view changed are built again,
 * every other row stays. Without a change that shows, the earlier rows come back as they were.
 */
function rebuildChangedRows(sources: RowSources, previous: BuiltRows): BuiltRows {
  const places = placesById(sources.bots);
  let rows: BotRow[] | null = null;
  const at: number[] = [];
  for (const id of sources.instances.changedKeys(previous.sources.instances)) {
    const place = places.get(id);
    const earlier = place === undefined ? undefined : previous.rows[place];
    if (place === undefined || earlier === undefined) continue;
    const live = sources.instances.get(id);
    const next = buildRow(earlier.bot, live, earlier.server, earlier.startTime);
    if (sameRow(earlier, next)) continue;
    rows ??= previous.rows.slice();
    rows[place] = next;
    at.push(place);
  }
  return { sources, rows: rows ?? previous.rows, changes: { base: previous.rows, at } };
}

/**
 * The rows in the order of the bot records. A row whose record, live view, server, start time and players are the
 * very ones of the `previous` build is that same object, and so is a row that is equal field by field (a new
 * overview with the same values): a live change re-draws only the rows it touches. While only live values change,
 * the build looks at the bots whose live view changed and nothing else.
 */
export function buildBotRows(sources: RowSources, previous?: BuiltRows): BuiltRows {
  const { bots, instances, referenceTime } = sources;
  const servers = serversById(sources.servers);
  const shared = sharedServers(bots);
  // Between overview loads the bot list is the same, so the earlier row sits at the same place.
  const aligned = previous !== undefined && previous.sources.bots === bots;
  // Then only live values can differ: record, server and start time are the earlier row's own.
  const liveOnly = aligned && previous.sources.servers === sources.servers && previous.sources.referenceTime === referenceTime;
  // A bot's players then come from its own live view alone.
  if (liveOnly && shared.size === 0) return rebuildChangedRows(sources, previous);
  const byId = previous !== undefined && !aligned ? new Map(previous.rows.map((row) => [row.bot.id, row])) : undefined;

  const lives = bots.map((bot) => instances.get(bot.id));
  // Every bot on a server reports that server's players; the highest count stands for all of them.
  const sharedPlayers = new Map<string, number>();
  if (shared.size > 0) {
    bots.forEach((bot, i) => {
      const players = count(lives[i]?.sections.instance.playerCount);
      if (bot.serverId === null || !shared.has(bot.serverId) || players === null) return;
      sharedPlayers.set(bot.serverId, Math.max(players, sharedPlayers.get(bot.serverId) ?? -Infinity));
    });
  }
  const playersOf = (bot: BotRecord, live: InstanceView | undefined): number | null =>
    (bot.serverId === null ? undefined : sharedPlayers.get(bot.serverId)) ?? count(live?.sections.instance.playerCount);

  const rows = bots.map((bot, i) => {
    const live = lives[i];
    const players = playersOf(bot, live);
    const earlier = aligned ? previous.rows[i] : byId?.get(bot.id);
    if (liveOnly && earlier !== undefined && earlier.live === live && earlier.players === players) return earlier;
    const server = bot.serverId === null ? undefined : servers.get(bot.serverId);
    const startTime = startTimeOf(bot, referenceTime);
    if (
      earlier !== undefined &&
      earlier.bot === bot &&
      earlier.live === live &&
      earlier.server === server &&
      earlier.startTime === startTime &&
      earlier.players === players
    ) {
      return earlier;
    }
    const built = buildRow(bot, live, server, startTime);
    const next = built.players === players ? built : { ...built, players };
    return earlier !== undefined && sameRow(earlier, next) ? earlier : next;
  });
  return { sources, rows, changes: null };
}

/** Each server's place when servers are listed by name in the user's locale. */
export function serverRanks(servers: readonly ServerRecord[], collator: Intl.Collator = new Intl.Collator()): Map<string, number> {
  const byName = [...servers].sort((a, b) => collator.compare(a.name, b.name) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
  return new Map(byName.map((server, rank) => [server.id, rank]));
}

/** Rows in display order, with what the order was worked out from, handed back to the next sort. */
export interface SortedRows {
  readonly rows: readonly BotRow[];
  readonly from: readonly BotRow[];
  readonly ranks: ReadonlyMap<string, number>;
  /** For each place, the index of its row in `from`. */
  readonly order: readonly number[];
}

function sameSortKeys(a: readonly BotRow[], b: readonly BotRow[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const x = a[i] as BotRow;
    const y = b[i] as BotRow;
    if (x !== y && (x.bot.id !== y.bot.id || x.status.group !== y.status.group || x.server?.id !== y.server?.id)) return false;
  }
  return true;
}

/**
 * Group order (attention, progress, running, idle), then server name in locale order. Rows without a server come
 * after every named server: a stand-in name such as "~" would sort before letters under locale collation. Ties go
 * by bot id so the order never depends on the answer's order. When no row changed group or server since `previous`,
 * the earlier order stands without sorting again.
 */
export function sortBotRows(rows: readonly BotRow[], ranks: ReadonlyMap<string, number>, previous?: SortedRows): SortedRows {
  let order: readonly number[];
  if (previous && previous.ranks === ranks && sameSortKeys(previous.from, rows)) {
    order = previous.order;
  } else {
    // Each row's place as one number, worked out once instead of in every comparison.
    const unknownServer = ranks.size;
    const noServer = ranks.size + 1;
    const keys = rows.map((row) => {
      const rank = row.server ? (ranks.get(row.server.id) ?? unknownServer) : noServer;
      return statusGroups[row.status.group].order * (ranks.size + 2) + rank;
    });
    order = rows
      .map((_, i) => i)
      .sort((a, b) => {
        const byKey = (keys[a] ?? 0) - (keys[b] ?? 0);
        if (byKey !== 0) return byKey;
        const idA = rows[a]?.bot.id ?? '';
        const idB = rows[b]?.bot.id ?? '';
        return idA < idB ? -1 : idA > idB ? 1 : 0;
      });
  }
  return { rows: order.map((i) => rows[i] as BotRow), from: rows, ranks, order };
}

export type GroupFilter = 'all' | StatusGroup;

export const groupFilters: readonly GroupFilter[] = ['all', 'attention', 'progress', 'running', 'idle'];

export function groupFilterLabel(filter: GroupFilter): string {
  return filter === 'all' ? 'All' : statusGroups[filter].label;
}

export type GroupCounts = Readonly<Record<GroupFilter, number>>;

export function groupCounts(rows: readonly BotRow[]): GroupCounts {
  const counts = { all: rows.length, attention: 0, progress: 0, running: 0, idle: 0 };
  for (const row of rows) counts[row.status.group]++;
  return counts;
}

/** Whether a row contains the needle (trimmed, lower case) in its server's name or map, or its bot id. */
function matchesNeedle(row: BotRow, needle: string): boolean {
  const haystacks = [row.server?.name, row.server?.map ?? undefined, row.bot.id];
  return haystacks.some((value) => value !== undefined && value.toLowerCase().includes(needle));
}

/** The rows of the chosen group that match the search text (trimmed, any case; empty matches everything). */
export function visibleRows(rows: readonly BotRow[], filter: GroupFilter, search: string): BotRow[] {
  const needle = search.trim().toLowerCase();
  if (filter === 'all' && needle === '') return rows.slice();
  return rows.filter((row) => (filter === 'all' || row.status.group === filter) && (needle === '' || matchesNeedle(row, needle)));
}

/** The players on the account's servers, each server counted once; null when no bot on a server reports any. */
export function playersOnServers(rows: readonly BotRow[]): number | null {
  const byServer = new Map<string, number>();
  for (const row of rows) {
    if (row.bot.serverId !== null && row.players !== null) byServer.set(row.bot.serverId, row.players);
  }
  if (byServer.size === 0) return null;
  let sum = 0;
  for (const players of byServer.values()) sum += players;
  return sum;
}

/** The line under the page title, from the counts of all rows (null while they load). */
export function headerStatusLine(counts: GroupCounts | null): string {
  if (counts === null) return 'Loading your bots…';
  if (counts.all === 0) return 'No bots on your account yet.';
  const line = `${counts.running} of ${counts.all} bots running.`;
  if (counts.attention > 0) return `${line} ${counts.attention} ${counts.attention === 1 ? 'needs' : 'need'} attention.`;
  if (counts.progress > 0) return `${line} ${counts.progress} on the way.`;
  return line;
}

/** How long a crashed bot waits before its PC relaunches it. */
export const relaunchDelayMs = 180_000;

/**
 * Whole seconds until a crashed bot is relaunched, never below 0; null unless both the live state and the record say
 * "crashed" and the record knows when that happened.
 */
export function relaunchSeconds(row: BotRow, clock: number): number | null {
  if (row.state !== 'crashed' || row.bot.state !== 'crashed' || !row.bot.lastStateAt) return null;
  const crashedAt = Date.parse(row.bot.lastStateAt);
  if (!Number.isFinite(crashedAt)) return null;
  return Math.max(0, Math.ceil((crashedAt + relaunchDelayMs - clock) / 1000));
}

/** Whole seconds until the pending start, never below 0; null without one. */
export function startSeconds(row: BotRow, clock: number): number | null {
  return row.startTime === null ? null : Math.max(0, Math.ceil((row.startTime - clock) / 1000));
}

/** 125 seconds read "2:05". */
export function minutesAndSeconds(seconds: number): string {
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

/** Whether the row shows a countdown, so the page's clock has to tick. */
export function rowCountsDown(row: BotRow): boolean {
  return row.state === 'crashed' || row.startTime !== null;
}

/** The earliest pending start of all rows, or null. */
export function earliestStartTime(rows: readonly BotRow[]): number | null {
  let earliest: number | null = null;
  for (const row of rows) if (row.startTime !== null && (earliest === null || row.startTime < earliest)) earliest = row.startTime;
  return earliest;
}

/** One decimal and "%" (99.2%); null when there is no figure. */
export function percentText(value: number | null | undefined): string | null {
  return typeof value === 'number' && Number.isFinite(value) ? `${value.toFixed(1)}%` : null;
}
