import type { Catalog } from './catalog-types.ts';
import { ItemIcon } from './ItemIcon.tsx';
import { itemName } from './naming.ts';
import './stored-item-name.css';

/**
 * A stored item by its blueprint: icon tile and catalog name, or an empty tile and the class name when the catalog
 * does not hold it (or has not loaded yet).
 */
export function StoredItemName({ catalog, blueprint }: { catalog: Catalog | null | undefined; blueprint: string }) {
  return (
    <span className="stored-item-name" title={blueprint}>
      <ItemIcon item={catalog?.itemByBlueprint.get(blueprint)} />
      <span className="stored-item-name-text">{itemName(catalog, blueprint)}</span>
    </span>
  );
}
