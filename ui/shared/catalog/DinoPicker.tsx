import { useMemo, useState } from 'react';
import type { Catalog, Species } from './catalog-types.ts';
import { speciesLabel } from './naming.ts';
import { PickerDialog } from './PickerDialog.tsx';
import { PickerResults } from './PickerResults.tsx';
import { pickerTexts } from './picker-texts.ts';
import { searchSpecies } from './dino-search.ts';

export interface DinoPickerProps {
  catalog: Catalog | null | undefined;
  /** The caller stores the species' blueprint and closes the panel. */
  onPick: (species: Species) => void;
  onClose: () => void;
}

/** The species search; starts with no query each time it opens. */
export function DinoPicker({ catalog, onPick, onClose }: DinoPickerProps) {
  const [query, setQuery] = useState('');
  const result = useMemo(() => (catalog ? searchSpecies(catalog, query) : null), [catalog, query]);

  return (
    <PickerDialog
      label={pickerTexts.dinoPanel}
      fieldLabel={pickerTexts.dinoField}
      placeholder={pickerTexts.dinoPlaceholder}
      query={query}
      onQueryChange={setQuery}
      onClose={onClose}
      onSubmit={() => {
        const best = result?.shown[0];
        if (best) onPick(best);
      }}
    >
      <PickerResults
        result={result}
        query={query}
        loadingText={pickerTexts.loadingDinos}
        countText={String}
        gridClass="picker-grid picker-grid-dinos"
        cell={(species, position) => (
          <button
            key={species.blueprint}
            type="button"
            className="picker-cell"
            data-picker-cell=""
            tabIndex={position === 0 ? 0 : -1}
            title={species.blueprint}
            onClick={() => onPick(species)}
          >
            <span className="picker-cell-name">{speciesLabel(species)}</span>
          </button>
        )}
      />
    </PickerDialog>
  );
}
