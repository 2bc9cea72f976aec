import { categoryIcon } from './category-icons.ts';
import type { CatalogItem } from './catalog-types.ts';
import { itemIconPath } from './naming.ts';
import './item-icon.css';

/**
 * A 32-pixel tile with the item's icon, fetched only once it scrolls into view; without one, the line icon of the
 * item's category, tinted by category; an empty tile of the same size for an item the catalog does not hold, so
 * that rows line up.
 */
export function ItemIcon({ item }: { item: CatalogItem | null | undefined }) {
  const path = itemIconPath(item);
  const generated = path === null && item ? categoryIcon(item.category) : null;
  return (
    // Decorative: the item's name always stands beside it.
    <span className={generated ? `item-icon ${generated.tint}` : 'item-icon'} aria-hidden="true">
      {path !== null && <img className="item-icon-image" src={path} alt="" loading="lazy" decoding="async" />}
      {generated && <generated.Icon size={18} strokeWidth={1.75} />}
    </span>
  );
}
