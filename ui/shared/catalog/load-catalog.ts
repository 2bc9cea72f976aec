import type { Catalog, CatalogItem, DinoColour, Species } from './catalog-types.ts';

export const catalogTexts = {
  itemsFailed: "the item list didn't load",
  dinosFailed: "the dino list didn't load",
} as const;

interface DinoFile {
  species: Species[];
  colors: DinoColour[];
}

type Fetch = (path: string) => Promise<Response>;

async function readJson<T>(fetchFile: Fetch, path: string, failure: string): Promise<T> {
  const response = await fetchFile(path);
  if (!response.ok) throw new Error(failure);
  return (await response.json()) as T;
}

function buildCatalog(items: CatalogItem[], dinos: DinoFile): Catalog {
  return {
    items,
    itemByBlueprint: new Map(items.map((item) => [item.blueprint, item])),
    species: dinos.species,
    speciesByBlueprint: new Map(dinos.species.map((species) => [species.blueprint, species])),
    colours: dinos.colors,
    colourById: new Map(dinos.colors.map((colour) => [colour.id, colour])),
  };
}

/**
 * A loader that shares one load between all callers: the first call fetches both files at once, later calls get the
 * pending or finished load. A failed load is dropped before its failure is passed on, so the next call starts anew.
 */
export function catalogLoader(fetchFile: Fetch): () => Promise<Catalog> {
  let cached: Promise<Catalog> | null = null;
  return () => {
    if (cached) return cached;
    const load = Promise.all([
      readJson<CatalogItem[]>(fetchFile, 'ark/items.json', catalogTexts.itemsFailed),
      readJson<DinoFile>(fetchFile, 'ark/dinos.json', catalogTexts.dinosFailed),
    ]).then(
      ([items, dinos]) => buildCatalog(items, dinos),
      (failure: unknown) => {
        if (cached === load) cached = null;
        throw failure;
      },
    );
    cached = load;
    return load;
  };
}

/**
 * The catalog, loaded once per run from the archive beside the start page (the host serves it; nothing is read
 * from disk at run time). Fails with the text to show in the calling screen's error banner.
 */
export const loadCatalog: () => Promise<Catalog> = catalogLoader((path) => fetch(path));
