import { pickerResultCap, type Catalog, type Species } from './catalog-types.ts';
import type { SearchResult } from './item-search.ts';
import { speciesLabel } from './naming.ts';

interface Entry {
  readonly species: Species;
  readonly label: string;
  readonly name: string;
}

const indexes = new WeakMap<Catalog, readonly Entry[]>();

function entriesOf(catalog: Catalog): readonly Entry[] {
  let entries = indexes.get(catalog);
  if (!entries) {
    entries = catalog.species.map((species) => ({
      species,
      label: speciesLabel(species).toLowerCase(),
      name: species.name.toLowerCase(),
    }));
    indexes.set(catalog, entries);
  }
  return entries;
}

/**
 * Species whose lower-case label holds the trimmed query (so a variant word finds them too), those whose name starts
 * with it first; file order otherwise.
 */
export function searchSpecies(catalog: Catalog, query: string): SearchResult<Species> {
  const q = query.trim().toLowerCase();
  const starting: Species[] = [];
  const others: Species[] = [];
  for (const entry of entriesOf(catalog)) {
    if (!entry.label.includes(q)) continue;
    if (q !== '' && entry.name.startsWith(q)) starting.push(entry.species);
    else others.push(entry.species);
  }
  const all = [...starting, ...others];
  return { shown: all.slice(0, pickerResultCap), count: all.length };
}
