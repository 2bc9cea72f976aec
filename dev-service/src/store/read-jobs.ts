import { logCursorText, searchTextOf, type LogCursor, type LogEntry, type LogFilter, type LogKind, type LogStore } from './logs.ts';
import type { Player, PlayerQuery, PlayerStore } from './players.ts';
import type { LedgerEntry, WalletStore } from './wallets.ts';
import type { WipeChoice, WipeCounts, WipeStore } from './wipe.ts';

/** The stores the heavy reads use: the service's own, or a read worker's on its read-only connection. */
export interface ReadStores {
  readonly logs: LogStore;
  readonly players: PlayerStore;
  readonly wallets: WalletStore;
  readonly wipes: WipeStore;
}

/** Below this many characters the trigram index cannot help, and a search reads the entries one by one. */
export const SHORT_SEARCH_LENGTH = 3;
/** Entries a short search looks at per page; when they run out first, the page ends there and `next` goes on. */
export const SHORT_SEARCH_BUDGET = 5_000;
const SHORT_SEARCH_CHUNK = 500;

export interface LogView {
  readonly rows: LogEntry[];
  readonly next: string | null;
  readonly counts: Record<string, number>;
}

export interface PlayerDetail {
  readonly player: Player;
  readonly requests: LogEntry[];
  readonly actions: LogEntry[];
}

/**
 * A short search walks the entries newest first without the text, and keeps those whose text holds it; at most
 * `SHORT_SEARCH_BUDGET` entries per page, so a one-letter search costs the same as any other page.
 */
function shortSearchPage(logs: LogStore, filter: LogFilter, q: string, limit: number, cursor: LogCursor | null): { rows: LogEntry[]; next: LogCursor | null } {
  const found: LogEntry[] = [];
  const withoutText: LogFilter = { ...filter, q: undefined };
  let after = cursor;
  for (let looked = 0; looked < SHORT_SEARCH_BUDGET; ) {
    const chunk = logs.page(withoutText, Math.min(SHORT_SEARCH_CHUNK, SHORT_SEARCH_BUDGET - looked), after);
    for (const row of chunk.rows) {
      looked += 1;
      if (!searchTextOf(row).includes(q)) continue;
      if (found.length === limit) {
        const last = found[limit - 1] as LogEntry;
        return { rows: found, next: { at: last.at, seq: last.seq } };
      }
      found.push(row);
    }
    if (chunk.next === null) return { rows: found, next: null };
    after = chunk.next;
  }
  return { rows: found, next: after };
}

/** The heavy reads, by name: each runs the same on the service's stores and in a read worker. */
export const READ_JOBS = {
  /** A page of the merged log with the counts per kind of `countTypes`. */
  logView(stores: ReadStores, filter: LogFilter, limit: number, cursor: LogCursor | null, countTypes: readonly LogKind[]): LogView {
    const q = filter.q ?? '';
    const page = q !== '' && [...q].length < SHORT_SEARCH_LENGTH ? shortSearchPage(stores.logs, filter, q, limit, cursor) : stores.logs.page(filter, limit, cursor);
    return { rows: page.rows, next: page.next === null ? null : logCursorText(page.next), counts: stores.logs.counts({ ...filter, types: countTypes }) };
  },

  playerPage(stores: ReadStores, query: PlayerQuery): { players: Player[]; total: number; onlineNow: number } {
    return stores.players.page(query);
  },

  /** One player as the caller may see them, with their latest requests and moderation; null when not theirs to see. */
  playerDetail(stores: ReadStores, accountId: string, key: string, scope: readonly string[] | null, recent: number): PlayerDetail | null {
    const player = stores.players.player(accountId, key, scope);
    if (!player) return null;
    const entries = (type: LogKind) => stores.logs.page({ accountId, types: [type], scope, player: key }, recent, null).rows;
    return { player, requests: entries('request'), actions: entries('moderation') };
  },

  ledgerPage(stores: ReadStores, accountId: string, kind: string | null, page: number, pageSize: number, scope: readonly string[] | null): { total: number; rows: LedgerEntry[] } {
    return stores.wallets.ledgerPage(accountId, kind, page, pageSize, scope);
  },

  wipePreview(stores: ReadStores, choice: WipeChoice): WipeCounts {
    return stores.wipes.preview(choice);
  },
};

export type ReadJobs = typeof READ_JOBS;
export type ReadJobName = keyof ReadJobs;
export type ReadJobArgs<K extends ReadJobName> = ReadJobs[K] extends (stores: ReadStores, ...args: infer A) => unknown ? A : never;
export type ReadJobResult<K extends ReadJobName> = ReturnType<ReadJobs[K]>;

/** Runs one job on these stores. */
export function runReadJob<K extends ReadJobName>(stores: ReadStores, name: K, args: ReadJobArgs<K>): ReadJobResult<K> {
  const job = READ_JOBS[name] as unknown as (stores: ReadStores, ...args: ReadJobArgs<K>) => ReadJobResult<K>;
  return job(stores, ...args);
}
