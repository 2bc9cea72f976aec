import { Plus } from 'lucide-react';
import { ItemIcon } from '../../shared/catalog/ItemIcon.tsx';
import { ItemPicker } from '../../shared/catalog/ItemPicker.tsx';
import type { Catalog } from '../../shared/catalog/catalog-types.ts';
import { itemName } from '../../shared/catalog/naming.ts';
import { kitItemLimits, newKitItem, type KitItem } from '../../shared/kit-item/kit-item.ts';
import { NumberField } from '../../core/blocks/NumberField.tsx';
import { RemoveButton } from '../../core/blocks/RemoveButton.tsx';
import { poolTexts, weightLimits, type LootEntry } from './pool-form.ts';

export interface PoolEntryBlockProps {
  entry: LootEntry;
  chance: string;
  catalog: Catalog | null | undefined;
  readOnly: boolean;
  pickerOpen: boolean;
  onTogglePicker: () => void;
  onChange: (entry: LootEntry) => void;
  onRemove: () => void;
}

/** One entry of a pool: its name, weight and chance, and its items (one, or a package). */
export function PoolEntryBlock({ entry, chance, catalog, readOnly, pickerOpen, onTogglePicker, onChange, onRemove }: PoolEntryBlockProps) {
  const setItem = (index: number, change: Partial<KitItem>) => onChange({ ...entry, items: entry.items.map((item, i) => (i === index ? { ...item, ...change } : item)) });
  return (
    <div className="pool-entry" role="group" aria-label={entry.name === '' ? 'Entry' : entry.name}>
      <div className="pool-entry-head">
        <input className="text-field pool-entry-name" aria-label="Entry name" value={entry.name} maxLength={64} disabled={readOnly} onChange={(event) => onChange({ ...entry, name: event.target.value })} />
        <span className="pool-entry-weight" title="Higher = picked more often">
          <span className="muted">Weight</span>
          <NumberField value={entry.weight} {...weightLimits} label="Weight" width={72} disabled={readOnly} onChange={(weight) => weight !== null && onChange({ ...entry, weight })} />
        </span>
        <span className="pool-entry-chance">{chance}</span>
        {!readOnly && (
          <>
            <button type="button" className="button button-secondary button-small" aria-expanded={pickerOpen} onClick={onTogglePicker}>
              <Plus size={14} aria-hidden="true" />
              Item
            </button>
            <RemoveButton label="Remove entry" onPress={onRemove} />
          </>
        )}
      </div>
      {pickerOpen && (
        <ItemPicker
          catalog={catalog}
          onClose={onTogglePicker}
          onPick={(item) => {
            onChange({ ...entry, items: [...entry.items, newKitItem(item.blueprint)] });
            onTogglePicker();
          }}
        />
      )}
      {entry.items.length === 0 ? (
        <p className="pool-warning">{poolTexts.emptyPackage}</p>
      ) : (
        <table className="pool-items">
          <tbody>
            {entry.items.map((item, index) => {
              const name = itemName(catalog, item.blueprint);
              return (
                // Item rows have no identity of their own; the same item may be listed twice.
                <tr key={index}>
                  <td>
                    <span className="pool-item-cell">
                      <ItemIcon item={catalog?.itemByBlueprint.get(item.blueprint)} />
                      <span className="pool-item-name" title={name}>{name}</span>
                    </span>
                  </td>
                  <td>
                    <NumberField value={item.qty} {...kitItemLimits.qty} label="Quantity" disabled={readOnly} onChange={(qty) => qty !== null && setItem(index, { qty })} />
                  </td>
                  <td>
                    <NumberField value={item.quality} {...kitItemLimits.quality} step="any" label="Quality" disabled={readOnly} onChange={(quality) => quality !== null && setItem(index, { quality })} />
                  </td>
                  <td>
                    <label className="check" title="Give the blueprint, not the item">
                      <input type="checkbox" checked={item.bp} disabled={readOnly} onChange={(event) => setItem(index, { bp: event.target.checked })} />
                      <span>BP</span>
                    </label>
                  </td>
                  <td>{!readOnly && <RemoveButton label="Remove item" onPress={() => onChange({ ...entry, items: entry.items.filter((_, i) => i !== index) })} />}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </div>
  );
}
