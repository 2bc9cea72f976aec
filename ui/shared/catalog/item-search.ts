import { pickerResultCap, pinnedItemClasses, type Catalog, type CatalogItem } from './catalog-types.ts';
import { oneLine } from './naming.ts';

export interface CategoryChip {
  readonly category: string;
  readonly count: number;
}

export interface SearchResult<T> {
  /** At most `pickerResultCap`, best first. */
  readonly shown: readonly T[];
  /** How many matched in all. */
  readonly count: number;
}

interface Entry {
  readonly item: CatalogItem;
  readonly name: string;
  /** The lower-case name and class name in one string, so a keystroke asks one `includes` per entry. */
  readonly text: string;
  readonly pinned: boolean;
}

/** What the item search needs, worked out once per catalog so that a keystroke only filters. */
export interface ItemIndex {
  /** One chip per category, most items first (ties in order of first appearance). */
  readonly chips: readonly CategoryChip[];
  /** Every item in the order of an empty query: pinned ones in pin order, then by name in the user's collation. */
  readonly ordered: readonly Entry[];
  /** For each character, the entries (in `ordered` order) whose text holds it: a query looks only at its rarest. */
  readonly byCharacter: ReadonlyMap<string, readonly Entry[]>;
}

const indexes = new WeakMap<Catalog, ItemIndex>();

function buildIndex(catalog: Catalog): ItemIndex {
  const counts = new Map<string, number>();
  for (const item of catalog.items) counts.set(item.category, (counts.get(item.category) ?? 0) + 1);
  // Map keeps first-appearance order and sort is stable, so equal counts stay in that order.
  const chips = [...counts].map(([category, count]) => ({ category, count })).sort((a, b) => b.count - a.count);

  const pinOf = new Map(pinnedItemClasses.map((className, index) => [className, index]));
  const collator = new Intl.Collator(undefined);
  const entries = catalog.items.map((item) => ({
    item,
    name: item.name.toLowerCase(),
    className: item.className.toLowerCase(),
    pin: pinOf.get(item.className) ?? Infinity,
    display: oneLine(item.name),
  }));
  entries.sort((a, b) => (a.pin !== b.pin ? a.pin - b.pin : collator.compare(a.display, b.display)));
  // The separator cannot be typed, so no query matches across the two names.
  const ordered = entries.map(({ item, name, className, pin }) => ({ item, name, text: `${name}\u0000${className}`, pinned: pin !== Infinity }));
  const byCharacter = new Map<string, Entry[]>();
  for (const entry of ordered) {
    for (const character of new Set(entry.text)) {
      const list = byCharacter.get(character);
      if (list) list.push(entry);
      else byCharacter.set(character, [entry]);
    }
  }
  return { chips, ordered, byCharacter };
}

/** The item search's index of a catalog (built on first use, then kept with the catalog). */
export function itemIndex(catalog: Catalog): ItemIndex {
  let index = indexes.get(catalog);
  if (!index) {
    index = buildIndex(catalog);
    indexes.set(catalog, index);
  }
  return index;
}

const noEntries: readonly Entry[] = [];

/** The entries that may hold `q`: those holding its rarest character (all of them for an empty query). */
function candidates(index: ItemIndex, q: string): readonly Entry[] {
  if (q === '') return index.ordered;
  let fewest = index.ordered;
  for (const character of new Set(q)) {
    const list = index.byCharacter.get(character) ?? noEntries;
    if (list.length < fewest.length) fewest = list;
  }
  // A character no entry holds: nothing matches.
  return [...q].some((character) => !index.byCharacter.has(character)) ? noEntries : fewest;
}

/**
 * Items whose category is the chosen one (when one is chosen) and whose lower-case name or class name holds the
 * trimmed query; ranked by pin position, then (with a query) names starting with it, then name.
 */
export function searchItems(index: ItemIndex, query: string, category: string | null): SearchResult<CatalogItem> {
  const q = query.trim().toLowerCase();
  const pinned: CatalogItem[] = [];
  const starting: CatalogItem[] = [];
  const others: CatalogItem[] = [];
  let count = 0;
  for (const entry of candidates(index, q)) {
    if (category !== null && entry.item.category !== category) continue;
    if (q.length > 1 && !entry.text.includes(q)) continue;
    count += 1;
    // The rest are only counted once the shown part is full: only the first groups can still change it.
    if (entry.pinned) pinned.push(entry.item);
    else if (q !== '' && entry.name.startsWith(q)) {
      if (pinned.length + starting.length < pickerResultCap) starting.push(entry.item);
    } else if (pinned.length + starting.length + others.length < pickerResultCap) others.push(entry.item);
  }
  return { shown: [...pinned, ...starting, ...others].slice(0, pickerResultCap), count };
}
