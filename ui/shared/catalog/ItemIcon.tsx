import type { CatalogItem } from './catalog-types.ts';
import { itemIconPath } from './naming.ts';
import './item-icon.css';

/**
 * A 32-pixel tile with the item's icon, fetched only once it scrolls into view; an empty tile of the same size
 * without one (or for an item the catalog does not hold), so that rows line up.
 */
export function ItemIcon({ item }: { item: CatalogItem | null | undefined }) {
  const path = itemIconPath(item);
  return (
    // Decorative: the item's name always stands beside it.
    <span className="item-icon" aria-hidden="true">
      {path !== null && <img className="item-icon-image" src={path} alt="" loading="lazy" decoding="async" />}
    </span>
  );
}
