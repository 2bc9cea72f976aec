import { LoaderCircle } from 'lucide-react';
import { useEffect, useId, useRef, useState } from 'react';
import { InlineConfirm } from '../../core/blocks/InlineConfirm.tsx';
import { NumberField } from '../../core/blocks/NumberField.tsx';
import { Switch } from '../../core/blocks/Switch.tsx';
import { DurationField } from '../../shared/event-kit/DurationField.tsx';
import { coordinateLimit, editorMapList, mapKey, mapLabel, pastedPosition, placeNamePattern, serversOnMap, typedPlaceName, type PlaceBody } from './teleport-form.ts';

export interface PlaceEditorProps {
  place: PlaceBody;
  isNew: boolean;
  choices: readonly string[];
  servers: readonly { map?: string | null }[];
  currency: string;
  busy: boolean;
  error: string | null;
  onChange: (place: PlaceBody) => void;
  onSave: () => void;
  onCancel: () => void;
  onDelete: () => Promise<unknown>;
}

/** One teleport place being added or changed. */
export function PlaceEditor({ place, isNew, choices, servers, currency, busy, error, onChange, onSave, onCancel, onDelete }: PlaceEditorProps) {
  const [paste, setPaste] = useState('');
  const nameField = useRef<HTMLInputElement>(null);
  const nameId = useId();
  const mapId = useId();
  useEffect(() => {
    if (isNew) nameField.current?.focus();
  }, [isNew]);
  const set = (change: Partial<PlaceBody>) => onChange({ ...place, ...change });
  const badName = place.name !== '' && !placeNamePattern.test(place.name);
  const list = editorMapList(choices, place.map);
  const chosen = list.find((choice) => mapKey(choice) === mapKey(place.map)) ?? place.map;
  const coordinate = (axis: 'x' | 'y' | 'z') => (
    <NumberField value={place[axis]} min={-coordinateLimit} max={coordinateLimit} step="any" label={axis.toUpperCase()} width={130} disabled={busy} onChange={(value) => value !== null && set({ [axis]: value })} />
  );

  return (
    <div className="place-editor" role="group" aria-label={isNew ? 'New place' : `Edit /tp ${place.name}`}>
      <div className="place-grid">
        <div className="place-field">
          <label htmlFor={nameId} className="form-field-label">
            Name
          </label>
          <div className="place-name">
            <span className="mono">/tp</span>
            <input id={nameId} ref={nameField} className="text-field mono" placeholder="green" value={place.name} aria-invalid={badName || undefined} onChange={(event) => set({ name: typedPlaceName(event.target.value) })} />
          </div>
          {badName && <p className="place-error">Use letters, numbers, - and _ only.</p>}
        </div>
        <div className="place-field">
          <label htmlFor={mapId} className="form-field-label">
            Map
          </label>
          <select id={mapId} className="select" value={chosen} onChange={(event) => set({ map: event.target.value })}>
            {list.map((choice) => {
              const count = serversOnMap(choice, servers);
              return (
                <option key={choice} value={choice}>
                  {mapLabel(choice)}
                  {count > 0 ? ` (${count} ${count === 1 ? 'server' : 'servers'})` : ''}
                </option>
              );
            })}
          </select>
        </div>
        <div className="place-field place-wide" role="group" aria-label="Position">
          <span className="form-field-label">Position</span>
          <div className="place-position">
            <span>X</span>
            {coordinate('x')}
            <span>Y</span>
            {coordinate('y')}
            <span>Z</span>
            {coordinate('z')}
            <input
              className="text-field mono place-paste"
              aria-label="Paste the position from ccc"
              placeholder="or paste what ccc copies"
              value={paste}
              onChange={(event) => {
                setPaste(event.target.value);
                const position = pastedPosition(event.target.value);
                if (position) set(position);
              }}
            />
          </div>
          <p className="place-hint">
            Stand on the spot in game, type <span className="mono">ccc</span> in the console, and paste here.
          </p>
        </div>
        <div className="place-field">
          <span className="form-field-label">Wait before teleporting (seconds)</span>
          <NumberField value={place.delaySec} min={0} max={300} label="Wait in seconds" width={90} onChange={(delaySec) => delaySec !== null && set({ delaySec })} />
          <p className="place-hint">{place.delaySec > 0 ? `Players hear "Teleporting you to ${place.name === '' ? '…' : place.name} in ${place.delaySec}s."` : 'Teleports right away.'}</p>
        </div>
        <div className="place-field">
          <span className="form-field-label">Cooldown</span>
          <DurationField value={place.cooldownSec} max={604_800} label="Cooldown" onChange={(cooldownSec) => set({ cooldownSec })} />
          <p className="place-hint">How long before the same player can come here again.</p>
        </div>
        <div className="place-field">
          <span className="form-field-label">Cost ({currency})</span>
          <NumberField value={place.cost === 0 ? null : place.cost} min={0} max={1_000_000_000} label="Cost" placeholder="Free" width={140} onChange={(cost) => set({ cost: cost ?? 0 })} />
          <p className="place-hint">Taken when they teleport, given back if it fails. Only charged while points are on.</p>
        </div>
      </div>
      {error !== null && (
        <p className="place-error" role="alert">
          {error}
        </p>
      )}
      <div className="place-buttons">
        <button type="button" className="button button-primary" disabled={busy || !placeNamePattern.test(place.name)} aria-busy={busy || undefined} onClick={onSave}>
          {busy && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
          {busy ? 'Saving…' : isNew ? 'Add place' : 'Save changes'}
        </button>
        <button type="button" className="button button-secondary" disabled={busy} onClick={onCancel}>
          Cancel
        </button>
        <span className="place-switch">
          <Switch checked={place.enabled} label="Players can use it" onChange={(enabled) => set({ enabled })} />
          <span>{place.enabled ? 'Players can use it' : 'Off'}</span>
        </span>
        {!isNew && (
          <span className="place-end">
            <InlineConfirm
              label="Delete"
              question={`Delete /tp ${place.name}?`}
              busy={busy}
              onConfirm={onDelete}
              trigger={(ask) => (
                <button type="button" className="button button-danger" disabled={busy} onClick={ask}>
                  Delete place
                </button>
              )}
            />
          </span>
        )}
      </div>
    </div>
  );
}
