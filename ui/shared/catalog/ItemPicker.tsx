import { memo, useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { groupedNumber } from '../../core/number-format.ts';
import type { Catalog, CatalogItem } from './catalog-types.ts';
import { ItemIcon } from './ItemIcon.tsx';
import { itemIndex, searchItems } from './item-search.ts';
import { oneLine } from './naming.ts';
import { PickerDialog } from './PickerDialog.tsx';
import { PickerResults } from './PickerResults.tsx';
import { pickerTexts } from './picker-texts.ts';

export interface ItemPickerProps {
  /** Null or undefined while the catalog loads (or failed: the screen shows that error). */
  catalog: Catalog | null | undefined;
  /** The caller stores the item's blueprint and closes the panel. */
  onPick: (item: CatalogItem) => void;
  onClose: () => void;
}

/** The item search with category chips; starts empty (no query, "All") each time it opens. */
export function ItemPicker({ catalog, onPick, onClose }: ItemPickerProps) {
  const [query, setQuery] = useState('');
  const [category, setCategory] = useState<string | null>(null);
  const index = useMemo(() => (catalog ? itemIndex(catalog) : null), [catalog]);
  const result = useMemo(() => (index ? searchItems(index, query, category) : null), [index, query, category]);
  // One callback for the picker's life, so a cell that stays in the results is not drawn again on a keystroke.
  const latestPick = useRef(onPick);
  useLayoutEffect(() => {
    latestPick.current = onPick;
  });
  const pick = useCallback((item: CatalogItem) => latestPick.current(item), []);

  const chips = index && (
    <div className="picker-chips" role="group" aria-label="Category">
      <button type="button" className="chip" aria-pressed={category === null} onClick={() => setCategory(null)}>
        {pickerTexts.allChip}
      </button>
      {index.chips.map((chip) => (
        <button
          key={chip.category}
          type="button"
          className="chip"
          aria-pressed={category === chip.category}
          onClick={() => setCategory((chosen) => (chosen === chip.category ? null : chip.category))}
        >
          {chip.category}
          <span className="chip-count">{groupedNumber(chip.count)}</span>
        </button>
      ))}
    </div>
  );

  return (
    <PickerDialog
      label={pickerTexts.itemPanel}
      fieldLabel={pickerTexts.itemField}
      placeholder={pickerTexts.itemPlaceholder}
      query={query}
      onQueryChange={setQuery}
      onClose={onClose}
      onSubmit={() => {
        const best = result?.shown[0];
        if (best) onPick(best);
      }}
      chips={chips}
    >
      <PickerResults
        result={result}
        query={query}
        loadingText={pickerTexts.loadingItems}
        countText={groupedNumber}
        gridClass="picker-grid"
        cell={(item, position) => <ItemCell key={item.blueprint} item={item} first={position === 0} onPick={pick} />}
      />
    </PickerDialog>
  );
}

const ItemCell = memo(function ItemCell({ item, first, onPick }: { item: CatalogItem; first: boolean; onPick: (item: CatalogItem) => void }) {
  return (
    <button type="button" className="picker-cell" data-picker-cell="" tabIndex={first ? 0 : -1} onClick={() => onPick(item)}>
      <ItemIcon item={item} />
      <span className="picker-cell-text">
        <span className="picker-cell-name">{oneLine(item.name)}</span>
        <span className="picker-cell-note">{item.category}</span>
      </span>
    </button>
  );
});
