// The game catalog as the archive ships it (ark/items.json, ark/dinos.json) and as every screen shares it once
// loaded. The blueprint path is the identity of an item or species everywhere; nothing else of it reaches the
// service.

export interface CatalogItem {
  /** Display name; may hold line breaks (portal items), shown as blanks. */
  readonly name: string;
  /** The game's class name: the blueprint's last segment up to its first dot. */
  readonly className: string;
  /** "/Game/{folders}/{ClassName}.{ClassName}"; unique. */
  readonly blueprint: string;
  readonly category: string;
  /** Icon file relative to "ark/", or null. */
  readonly icon: string | null;
}

/** Stat order of `Species.stats` (kits store stat points in this order). */
export const statNames = ['Health', 'Stamina', 'Oxygen', 'Food', 'Weight', 'Melee', 'Speed', 'Crafting'] as const;

export interface Species {
  readonly name: string;
  /** What tells same-named species apart, or null. */
  readonly variant: string | null;
  readonly blueprint: string;
  /** Whether the species uses each stat of `statNames`. */
  readonly stats: readonly boolean[];
  /** Colour regions 0 to 5: the region's name, or null where the species has none. */
  readonly regions: readonly (string | null)[];
}

/** A dino colour; id 0 is never in the table and means the creature's own colour wherever an id is stored. */
export interface DinoColour {
  readonly id: number;
  readonly name: string;
  /** "#" and six lower-case hex digits. */
  readonly hex: string;
}

export interface Catalog {
  readonly items: readonly CatalogItem[];
  readonly itemByBlueprint: ReadonlyMap<string, CatalogItem>;
  readonly species: readonly Species[];
  readonly speciesByBlueprint: ReadonlyMap<string, Species>;
  readonly colours: readonly DinoColour[];
  readonly colourById: ReadonlyMap<number, DinoColour>;
}

/** Class names the item picker ranks ahead of everything else, in this order. */
export const pinnedItemClasses: readonly string[] = [
  'PrimalItemArmor_MetalHelmet',
  'PrimalItemArmor_MetalShirt',
  'PrimalItemArmor_MetalGloves',
  'PrimalItemArmor_MetalPants',
  'PrimalItemArmor_MetalBoots',
  'PrimalItemArmor_TekHelmet',
  'PrimalItemArmor_TekShirt',
  'PrimalItemArmor_TekGloves',
  'PrimalItemArmor_TekPants',
  'PrimalItemArmor_TekBoots',
  'PrimalItem_WeaponMachinedSniper',
  'PrimalItem_WeaponRifle',
  'PrimalItem_WeaponMachinedShotgun',
  'PrimalItem_WeaponOneShotRifle',
  'PrimalItem_WeaponMachinedPistol',
  'PrimalItem_WeaponCompoundBow',
  'PrimalItem_WeaponMetalHatchet',
  'PrimalItem_WeaponMetalPick',
  'PrimalItemResource_MetalIngot',
  'PrimalItemResource_Polymer',
  'PrimalItemResource_Element',
];

/** The most results either picker draws. */
export const pickerResultCap = 120;
