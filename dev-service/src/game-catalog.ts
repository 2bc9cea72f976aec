import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

/** The blueprints of the game's items and species, from the catalog files the program ships. */
export interface GameCatalog {
  readonly items: ReadonlySet<string>;
  readonly species: ReadonlySet<string>;
}

const ARK_DIR = fileURLToPath(new URL('../../assets/ark/', import.meta.url));

function blueprints(list: unknown): Set<string> {
  const found = new Set<string>();
  if (!Array.isArray(list)) return found;
  for (const entry of list as unknown[]) {
    const blueprint = (entry as { blueprint?: unknown } | null)?.blueprint;
    if (typeof blueprint === 'string') found.add(blueprint);
  }
  return found;
}

let loaded: GameCatalog | undefined;

/** Read once, at the first call (the service makes it at start). */
export function gameCatalog(): GameCatalog {
  loaded ??= {
    items: blueprints(JSON.parse(readFileSync(`${ARK_DIR}items.json`, 'utf8')) as unknown),
    species: blueprints((JSON.parse(readFileSync(`${ARK_DIR}dinos.json`, 'utf8')) as { species?: unknown }).species),
  };
  return loaded;
}
