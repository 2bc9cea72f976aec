import { useLoad, type Loaded } from '../../core/use-service-data.ts';
import type { Catalog } from './catalog-types.ts';
import { loadCatalog } from './load-catalog.ts';

/**
 * The catalog for a screen that needs it (kits, loot pools): the shared load, started on the screen's first visit.
 * A failure is the screen's `error` (its banner's "Try again" is `retry`); since a failed load is not kept, the retry
 * or the next visit fetches the files again.
 */
export function useCatalog(load: () => Promise<Catalog> = loadCatalog): Loaded<Catalog> {
  return useLoad('catalog', load);
}
