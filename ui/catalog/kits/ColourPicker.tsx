import { useEffect, useRef, useState } from 'react';
import { NumberField } from '../../core/blocks/NumberField.tsx';
import type { Catalog } from '../../shared/catalog/catalog-types.ts';

/** A dino colour id: a swatch that opens the catalog's colours, the id field, and the colour's name. */
export function ColourPicker({ value, region, catalog, disabled, onChange }: { value: number; region: string; catalog: Catalog | null | undefined; disabled: boolean; onChange: (id: number) => void }) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLSpanElement>(null);
  const colour = value === 0 ? undefined : catalog?.colourById.get(value);
  const name = value === 0 ? 'Own colour' : (colour?.name ?? 'Unknown id');

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [open]);

  const pick = (id: number) => {
    onChange(id);
    setOpen(false);
  };

  return (
    <span
      ref={box}
      className="colour-picker"
      onKeyDown={(event) => {
        if (event.key === 'Escape' && open) {
          event.stopPropagation();
          setOpen(false);
        }
      }}
    >
      <button
        type="button"
        className={colour ? 'colour-swatch' : 'colour-swatch colour-swatch-own'}
        style={colour ? { background: colour.hex } : undefined}
        aria-label={`Pick a colour for ${region}`}
        aria-expanded={open}
        disabled={disabled}
        onClick={() => catalog && setOpen((shown) => !shown)}
      />
      <NumberField value={value} min={0} max={255} label={`${region} colour id`} width={64} disabled={disabled} onChange={(id) => id !== null && onChange(id)} />
      <span className="colour-name">{name}</span>
      {open && catalog && (
        <div className="colour-list" role="listbox" aria-label="Colours">
          <button type="button" role="option" aria-selected={value === 0} className="colour-own-option" onClick={() => pick(0)}>
            0: the dino&apos;s own colour
          </button>
          <div className="colour-grid">
            {catalog.colours.map((each) => (
              <button
                key={each.id}
                type="button"
                role="option"
                aria-selected={each.id === value}
                aria-label={`${each.id}: ${each.name}`}
                title={`${each.id}: ${each.name}`}
                className={each.id === value ? 'colour-swatch colour-current' : 'colour-swatch'}
                style={{ background: each.hex }}
                onClick={() => pick(each.id)}
              />
            ))}
          </div>
        </div>
      )}
    </span>
  );
}
