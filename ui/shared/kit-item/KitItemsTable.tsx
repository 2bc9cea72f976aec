import { NumberField } from '../../core/blocks/NumberField.tsx';
import { RemoveButton } from '../../core/blocks/RemoveButton.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import { groupedNumber } from '../../core/number-format.ts';
import type { Catalog } from '../catalog/catalog-types.ts';
import { ItemIcon } from '../catalog/ItemIcon.tsx';
import { itemName } from '../catalog/naming.ts';
import { itemCommands, kitItemLimits, type KitItem } from './kit-item.ts';
import './kit-items-table.css';

export const kitItemTexts = {
  item: 'Item',
  quantity: 'Quantity',
  stack: 'Stack size',
  quality: 'Quality',
  blueprint: 'Blueprint',
  all: 'All',
  remove: 'Remove item',
  stackNote: 'Stack size is the most one command gives. For 10,000 ingots that stack in 2,000, put 2,000: the kit sends 5 commands.',
} as const;

// On a narrow editor the rows break in two instead (kit-items-table.css): the item, then its fields.
const columns: readonly TableColumn[] = [
  { label: kitItemTexts.item },
  { label: kitItemTexts.quantity, width: 96 },
  { label: kitItemTexts.stack, width: 96 },
  { label: kitItemTexts.quality, width: 88 },
  { label: kitItemTexts.blueprint, width: 96 },
  { label: kitItemTexts.remove, width: 56, hiddenLabel: true },
];

/** "Sends as 5 commands of up to 2,000" for a row that needs more than one command, else null. */
export function sendsAs(item: KitItem): string | null {
  const commands = itemCommands(item);
  return commands > 1 ? `Sends as ${groupedNumber(commands)} commands of up to ${groupedNumber(item.stack ?? item.qty)}` : null;
}

/** The item rows of a kit or a loot-pool entry, each with its fields and a remove button. */
export function KitItemsTable({
  items,
  catalog,
  readOnly,
  onChange,
}: {
  items: readonly KitItem[];
  catalog: Catalog | null | undefined;
  readOnly: boolean;
  onChange: (items: KitItem[]) => void;
}) {
  const change = (index: number, fields: Partial<KitItem>) => onChange(items.map((item, i) => (i === index ? { ...item, ...fields } : item)));
  return (
    <>
      <table className="table table-fixed table-compact kit-items">
        <TableColumns columns={columns} />
        <tbody>
          {items.map((item, index) => {
            const name = itemName(catalog, item.blueprint);
            const note = sendsAs(item);
            return (
              // Rows have no identity of their own; the same item may be listed twice.
              <tr key={index}>
                <td>
                  <div className="kit-item-cell">
                    <ItemIcon item={catalog?.itemByBlueprint.get(item.blueprint)} />
                    <div className="kit-item-text">
                      <span className="kit-item-name">{name}</span>
                      {note !== null && <span className="kit-item-note">{note}</span>}
                    </div>
                  </div>
                </td>
                <td>
                  <NumberField value={item.qty} {...kitItemLimits.qty} label={`${name} quantity`} disabled={readOnly} onChange={(qty) => qty !== null && change(index, { qty })} />
                </td>
                <td>
                  <NumberField value={item.stack} {...kitItemLimits.stack} label={`${name} stack size`} placeholder={kitItemTexts.all} disabled={readOnly} onChange={(stack) => change(index, { stack })} />
                </td>
                <td>
                  <NumberField value={item.quality} {...kitItemLimits.quality} step="any" label={`${name} quality`} disabled={readOnly} onChange={(quality) => quality !== null && change(index, { quality })} />
                </td>
                <td>
                  <label className="check">
                    <input type="checkbox" checked={item.bp} disabled={readOnly} aria-label={`${name} blueprint`} onChange={(event) => change(index, { bp: event.target.checked })} />
                    <span>{item.bp ? 'Yes' : 'No'}</span>
                  </label>
                </td>
                <td>{!readOnly && <RemoveButton label={kitItemTexts.remove} onPress={() => onChange(items.filter((_, i) => i !== index))} />}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
      <p className="kit-items-note">{kitItemTexts.stackNote}</p>
    </>
  );
}
