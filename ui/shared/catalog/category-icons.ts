import { Apple, Box, Crosshair, Droplet, Egg, Gem, House, Pickaxe, Shield, Shirt, Sparkles, Sword, Trophy, type LucideIcon } from 'lucide-react';

/** A generated item icon: the line icon of the item's category and the class that tints it (item-icon.css). */
export interface CategoryIcon {
  readonly Icon: LucideIcon;
  readonly tint: string;
}

const icon = (Icon: LucideIcon, tint: string): CategoryIcon => ({ Icon, tint: `item-icon-${tint}` });

// One per category of the catalog; the game's own pictures are not ours to ship, so a line icon gives a list of
// items a visual cue by kind.
const byCategory: ReadonlyMap<string, CategoryIcon> = new Map([
  ['Consumable', icon(Apple, 'consumable')],
  ['Skin', icon(Sparkles, 'skin')],
  ['Structure', icon(House, 'structure')],
  ['Armor', icon(Shield, 'armor')],
  ['Misc', icon(Box, 'misc')],
  ['Resource', icon(Pickaxe, 'resource')],
  ['Weapon', icon(Sword, 'weapon')],
  ['Trophy', icon(Trophy, 'trophy')],
  ['Costume', icon(Shirt, 'costume')],
  ['Ammo', icon(Crosshair, 'ammo')],
  ['Artifact', icon(Gem, 'artifact')],
  ['Spawner', icon(Egg, 'spawner')],
  ['Dye', icon(Droplet, 'dye')],
]);

const other = icon(Box, 'misc');

/** The icon that stands for an item of `category`; a category the list does not know gets the "Misc" one. */
export function categoryIcon(category: string): CategoryIcon {
  return byCategory.get(category) ?? other;
}

/** The categories that have an icon of their own, for tests. */
export const iconCategories: readonly string[] = [...byCategory.keys()];
