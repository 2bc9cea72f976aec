import type { Catalog, CatalogItem, Species } from './catalog-types.ts';

/** "ark/" and the item's icon file, or null when there is no item or it has no icon. */
export function itemIconPath(item: CatalogItem | null | undefined): string | null {
  return item?.icon ? `ark/${item.icon}` : null;
}

/** A display name on one line: portal items hold line breaks in their names. */
export function oneLine(name: string): string {
  return name.replace(/\r?\n/g, ' ');
}

/** "Fire Wyvern (Ragnarok)", or the name alone without a variant. */
export function speciesLabel(species: Species): string {
  return species.variant ? `${species.name} (${species.variant})` : species.name;
}

/** The text after the path's last "/" up to its first ".": the class name of a blueprint path. */
export function classNameFromBlueprint(path: string): string {
  const last = path.slice(path.lastIndexOf('/') + 1);
  const dot = last.indexOf('.');
  return dot === -1 ? last : last.slice(0, dot);
}

/**
 * The name a screen shows for a stored item: its catalog name on one line, or its class name when the catalog does
 * not hold it (or is still loading).
 */
export function itemName(catalog: Catalog | null | undefined, blueprint: string): string {
  const item = catalog?.itemByBlueprint.get(blueprint);
  return item ? oneLine(item.name) : classNameFromBlueprint(blueprint);
}

/** The label a screen shows for a stored species, or its class name when the catalog does not hold it. */
export function speciesName(catalog: Catalog | null | undefined, blueprint: string): string {
  const species = catalog?.speciesByBlueprint.get(blueprint);
  return species ? speciesLabel(species) : classNameFromBlueprint(blueprint);
}
