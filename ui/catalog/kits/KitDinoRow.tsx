import { ChevronDown, ChevronRight } from 'lucide-react';
import { useState } from 'react';
import { NumberField } from '../../core/blocks/NumberField.tsx';
import { RemoveButton } from '../../core/blocks/RemoveButton.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import { statNames, type Catalog } from '../../shared/catalog/catalog-types.ts';
import { speciesName } from '../../shared/catalog/naming.ts';
import { ColourPicker } from './ColourPicker.tsx';
import type { KitDino } from './kit-form.ts';

const statColumns: readonly TableColumn[] = [{ label: 'Stat' }, { label: 'Wild' }, { label: 'Tamed' }];

const sum = (values: readonly number[]) => values.reduce((total, value) => total + value, 0);

/** One dino of a kit: species, level, count, pair; expanded, its stat points and colours. */
export function KitDinoRow({ dino, catalog, readOnly, onChange, onRemove }: { dino: KitDino; catalog: Catalog | null | undefined; readOnly: boolean; onChange: (dino: KitDino) => void; onRemove: () => void }) {
  const [expanded, setExpanded] = useState(false);
  const species = catalog?.speciesByBlueprint.get(dino.blueprint);
  const tamed = sum(dino.tamed);
  const setPoint = (kind: 'wild' | 'tamed', index: number, value: number) => onChange({ ...dino, [kind]: dino[kind].map((point, i) => (i === index ? value : point)) });
  const colourOf = (id: number) => (id === 0 ? undefined : catalog?.colourById.get(id));
  return (
    <div className="kit-dino">
      <div className="kit-dino-row">
        <button type="button" className="button button-quiet button-icon" aria-expanded={expanded} aria-label={expanded ? 'Hide stats and colours' : 'Show stats and colours'} title={expanded ? 'Hide stats and colours' : 'Show stats and colours'} onClick={() => setExpanded((shown) => !shown)}>
          {expanded ? <ChevronDown size={15} aria-hidden="true" /> : <ChevronRight size={15} aria-hidden="true" />}
        </button>
        <span className="kit-dino-name">{speciesName(catalog, dino.blueprint)}</span>
        <span className="kit-dino-level">
          Level {sum(dino.wild) + 1}
          {tamed > 0 && <span className="muted"> + {tamed} tamed</span>}
        </span>
        {dino.colors.some((id) => id !== 0) && (
          <span className="kit-dino-swatches" aria-hidden="true">
            {dino.colors.map((id, region) => {
              const colour = colourOf(id);
              return <span key={region} className="kit-dino-swatch" style={colour ? { background: colour.hex } : undefined} />;
            })}
          </span>
        )}
        <span className="kit-dino-count">
          <span>Count</span>
          <NumberField value={dino.count} min={1} max={50} label="Count" width={64} disabled={readOnly} onChange={(count) => count !== null && onChange({ ...dino, count })} />
        </span>
        <label className="check" title="One male and one female for each count">
          <input type="checkbox" checked={dino.pair} disabled={readOnly} onChange={(event) => onChange({ ...dino, pair: event.target.checked })} />
          <span>Breeding pair</span>
        </label>
        {!readOnly && <RemoveButton label="Remove dino" onPress={onRemove} />}
      </div>
      {expanded && (
        <div className="kit-dino-details">
          <div>
            <h3 className="kit-block-title">Stat points</h3>
            <table className="table kit-stats">
              <TableColumns columns={statColumns} />
              <tbody>
                {statNames.map((stat, index) => {
                  const used = species ? species.stats[index] === true : true;
                  return (
                    <tr key={stat} className={used ? undefined : 'kit-stat-unused'}>
                      <th scope="row">{stat}</th>
                      <td>
                        <NumberField value={dino.wild[index] ?? 0} min={0} max={255} label={`${stat} wild points`} width={72} disabled={readOnly || !used} onChange={(v) => v !== null && setPoint('wild', index, v)} />
                      </td>
                      <td>
                        <NumberField value={dino.tamed[index] ?? 0} min={0} max={255} label={`${stat} tamed points`} width={72} disabled={readOnly || !used} onChange={(v) => v !== null && setPoint('tamed', index, v)} />
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
            <p className="kit-hint">Level = wild points + 1. Greyed out stats aren&apos;t used by this dino.</p>
          </div>
          <div>
            <h3 className="kit-block-title">Colours</h3>
            {dino.colors.map((id, region) => {
              const regionName = species ? species.regions[region] : `Region ${region}`;
              const label = regionName ?? `Region ${region}`;
              return (
                <div key={region} className="kit-colour-line">
                  <span className={regionName === null ? 'kit-region muted' : 'kit-region'}>{regionName === null ? `Region ${region}, unused` : label}</span>
                  <ColourPicker value={id} region={label} catalog={catalog} disabled={readOnly || regionName === null} onChange={(next) => onChange({ ...dino, colors: dino.colors.map((each, i) => (i === region ? next : each)) })} />
                </div>
              );
            })}
            <p className="kit-hint">0 keeps the dino&apos;s own colour.</p>
          </div>
        </div>
      )}
    </div>
  );
}
