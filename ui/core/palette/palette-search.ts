// The palette's search: every entry is lower-cased and put in its shown order once, so a keystroke only filters.
// Ranked as the item picker ranks: chosen-before entries first (most recent first), then labels that start with the
// query, then the rest that hold it; within each, the index's order.

export type PaletteKind = 'screen' | 'bot' | 'server' | 'player' | 'kit' | 'hunt' | 'giveaway' | 'pool' | 'boost' | 'action';

export interface PaletteEntry {
  /** Unique over the palette, stable over openings (recent choices are kept by it). */
  readonly id: string;
  readonly kind: PaletteKind;
  readonly label: string;
  /** A second, muted line: the server, the status, the player's name. */
  readonly detail?: string;
  /** Other texts that find the entry (a player's name beside the gamertag). */
  readonly also?: readonly string[];
}

interface Indexed<E extends PaletteEntry> {
  readonly entry: E;
  readonly label: string;
  /** Label and other texts joined, for the "holds it" test. */
  readonly haystack: string;
  readonly alsoLower: readonly string[];
}

export interface PaletteIndex<E extends PaletteEntry> {
  readonly ordered: readonly Indexed<E>[];
  readonly byId: ReadonlyMap<string, Indexed<E>>;
}

const kindOrder: Readonly<Record<PaletteKind, number>> = {
  screen: 0,
  bot: 1,
  server: 2,
  player: 3,
  kit: 4,
  hunt: 5,
  giveaway: 6,
  pool: 7,
  boost: 8,
  // Last: a record's name that starts like "Start bot" must not sink under a page of bot actions.
  action: 9,
};

// Kept apart in the haystack so a query never matches across two texts.
const joiner = '\u0000';

/** Orders the entries once: by kind, then label in the user's collation. */
export function paletteIndex<E extends PaletteEntry>(entries: readonly E[], collator = new Intl.Collator()): PaletteIndex<E> {
  const sorted = [...entries].sort((a, b) => kindOrder[a.kind] - kindOrder[b.kind] || collator.compare(a.label, b.label));
  const ordered = sorted.map((entry) => {
    const label = entry.label.toLowerCase();
    const alsoLower = (entry.also ?? []).map((text) => text.toLowerCase());
    return { entry, label, alsoLower, haystack: alsoLower.length === 0 ? label : [label, ...alsoLower].join(joiner) };
  });
  return { ordered, byId: new Map(ordered.map((indexed) => [indexed.entry.id, indexed])) };
}

export interface PaletteResult<E> {
  /** At most `limit`, best first. */
  readonly shown: readonly E[];
  /** How many matched in all. */
  readonly count: number;
}

function startsAny(indexed: Indexed<PaletteEntry>, q: string): boolean {
  if (indexed.label.startsWith(q)) return true;
  for (const text of indexed.alsoLower) if (text.startsWith(q)) return true;
  return false;
}

export interface SearchOptions<E extends PaletteEntry> {
  /** Entry ids chosen before, most recent first. */
  readonly recent?: readonly string[];
  /** How many to show. */
  readonly limit: number;
  /** With an empty query only these kinds show, beside the recent choices. */
  readonly emptyKinds?: ReadonlySet<PaletteKind>;
  /** Entries that may not show now (actions the bot's state does not allow), worked out once per state. */
  readonly rejected?: ReadonlySet<E>;
  /**
   * Kept by the caller between keystrokes: when the query grows, only what matched the shorter one is looked at
   * again, so typing a word costs its first key and then less with each.
   */
  readonly memo?: SearchMemo<E>;
}

export interface SearchMemo<E extends PaletteEntry> {
  indexes?: readonly PaletteIndex<E>[];
  query?: string;
  matches?: readonly (readonly Indexed<E>[])[];
}

export function searchMemo<E extends PaletteEntry>(): SearchMemo<E> {
  return {};
}

function sameIndexes<E extends PaletteEntry>(a: readonly PaletteIndex<E>[] | undefined, b: readonly PaletteIndex<E>[]): boolean {
  return a !== undefined && a.length === b.length && a.every((index, i) => index === b[i]);
}

/** The entries whose texts hold `q`, per index, looking only at those that held the memo's shorter query. */
function matching<E extends PaletteEntry>(indexes: readonly PaletteIndex<E>[], q: string, memo: SearchMemo<E> | undefined): readonly (readonly Indexed<E>[])[] {
  const narrowing = memo?.matches !== undefined && memo.query !== undefined && memo.query !== '' && q.startsWith(memo.query) && sameIndexes(memo.indexes, indexes);
  const from = narrowing && memo?.matches ? memo.matches : indexes.map((index) => index.ordered);
  const matches = from.map((entries) => entries.filter((indexed) => indexed.haystack.includes(q)));
  if (memo) {
    memo.indexes = indexes;
    memo.query = q;
    memo.matches = matches;
  }
  return matches;
}

const defaultEmptyKinds: ReadonlySet<PaletteKind> = new Set(['screen']);

/**
 * Entries whose label or other texts hold the trimmed query, searched through `indexes` in turn (each one's kinds
 * come after the one before). An empty query shows the recent choices and the `emptyKinds`.
 */
export function searchPalette<E extends PaletteEntry>(indexes: readonly PaletteIndex<E>[], query: string, options: SearchOptions<E>): PaletteResult<E> {
  const { recent = [], limit, emptyKinds = defaultEmptyKinds, rejected, memo } = options;
  const q = query.trim().toLowerCase();
  const lists = q === '' ? indexes.map((index) => index.ordered) : matching(indexes, q, memo);
  // Looked up by the indexed entry itself: a keystroke may walk thousands of matches.
  const recentRank = new Map<Indexed<E>, number>();
  recent.forEach((id, rank) => {
    for (const index of indexes) {
      const found = index.byId.get(id);
      if (found && !recentRank.has(found)) recentRank.set(found, rank);
    }
  });
  const anyRecent = recentRank.size > 0;
  const anyRejected = rejected !== undefined && rejected.size > 0;
  const fromRecent: { entry: E; rank: number }[] = [];
  const starting: E[] = [];
  const others: E[] = [];
  let count = 0;
  for (const list of lists) {
    for (const indexed of list) {
      const rank = anyRecent ? recentRank.get(indexed) : undefined;
      if (q === '' && rank === undefined && !emptyKinds.has(indexed.entry.kind)) continue;
      if (anyRejected && rejected.has(indexed.entry)) continue;
      count += 1;
      if (rank !== undefined) fromRecent.push({ entry: indexed.entry, rank });
      // Once the entries that start with the query fill the list, the rest are only counted.
      else if (starting.length < limit) {
        if (q !== '' && startsAny(indexed, q)) starting.push(indexed.entry);
        else if (starting.length + others.length < limit) others.push(indexed.entry);
      }
    }
  }
  fromRecent.sort((a, b) => a.rank - b.rank);
  return { shown: [...fromRecent.map(({ entry }) => entry), ...starting, ...others].slice(0, limit), count };
}
