import { useEffect, useId, useRef, useState } from 'react';
import { Section } from '../../core/blocks/Section.tsx';
import { Switch } from '../../core/blocks/Switch.tsx';
import type { ServerRecord } from '../../core/overview-types.ts';
import type { Catalog } from '../../shared/catalog/catalog-types.ts';
import { DinoPicker } from '../../shared/catalog/DinoPicker.tsx';
import { ItemPicker } from '../../shared/catalog/ItemPicker.tsx';
import { newKitItem } from '../../shared/kit-item/kit-item.ts';
import { KitItemsTable } from '../../shared/kit-item/KitItemsTable.tsx';
import { ServerChips } from '../../shared/server-chips/ServerChips.tsx';
import { EditorFooter } from '../event-screen/EditorFooter.tsx';
import { KitDinoRow } from './KitDinoRow.tsx';
import { KitRulesEditor } from './KitRulesEditor.tsx';
import { dinosNote, itemsNote, kitTexts, nameProblem, rulesProblem, typedKitName, type CountNote, type DinoDelivery, type KitBody, type KitDino } from './kit-form.ts';

const deliveries: readonly [DinoDelivery, string, string][] = [
  ['unclaim', 'Unclaim (recommended)', 'The bot spawns the dinos next to the player and unclaims them for the player to claim. Fast, and works on every dino.'],
  ['cryo', 'Cryopod', "Each dino is delivered in a cryopod. Takes up to 20 s per dino, which can hold up other players' deliveries, and doesn't work on every dino."],
];

function Note({ note }: { note: CountNote | null }) {
  if (note === null) return null;
  return (
    <>
      {note.text}
      {note.over !== null && <span className="tone-text-err">{note.over}</span>}
    </>
  );
}

const newDino = (blueprint: string): KitDino => ({ blueprint, count: 1, pair: false, wild: [0, 0, 0, 0, 0, 0, 0, 0], tamed: [0, 0, 0, 0, 0, 0, 0, 0], colors: [0, 0, 0, 0, 0, 0] });

export interface KitEditorProps {
  body: KitBody;
  isNew: boolean;
  changed: boolean;
  /** Someone else saved the kit while it held changes (kept). */
  changedElsewhere: boolean;
  /** Which of save and delete is out. */
  running: ReadonlySet<string>;
  readOnly: boolean;
  /** Why a user who may change kits may not change this one (it reaches servers outside theirs). */
  readOnlyReason?: string | null;
  /** A user limited to some servers is not offered "All servers". */
  allowAllServers: boolean;
  servers: readonly ServerRecord[];
  catalog: Catalog | null | undefined;
  currency: string;
  pointsOn: boolean;
  onChange: (body: KitBody) => void;
  onSave: () => void;
  onDiscard: () => void;
  onCancel: () => void;
  onDelete: () => Promise<unknown>;
}

/** One kit: name, servers, items, dinos, rules, and the footer that saves, discards or deletes it. */
export function KitEditor(props: KitEditorProps) {
  const { body, isNew, changed, readOnly, catalog, onChange } = props;
  const [picker, setPicker] = useState<'item' | 'dino' | null>(null);
  const nameField = useRef<HTMLInputElement>(null);
  const nameId = useId();
  useEffect(() => {
    if (isNew) nameField.current?.focus();
  }, [isNew]);

  const name = nameProblem(body.name);
  const invalid = name.blocks || rulesProblem(body.rules) !== null;
  const set = (change: Partial<KitBody>) => onChange({ ...body, ...change });

  return (
    <div className="kit-editor" role="group" aria-label={isNew ? 'New kit' : `/kit ${body.name}`}>
      {props.readOnlyReason && <p className="kits-strip tinted tinted-warn">{props.readOnlyReason}</p>}
      <div className="kit-name-row">
        <div className="kit-name-field">
          <label htmlFor={nameId} className="form-field-label">
            Name
          </label>
          <div className="kit-name-input">
            <span className="mono kit-name-prefix">/kit</span>
            <input id={nameId} ref={nameField} className="text-field mono" placeholder="pvp" value={body.name} disabled={readOnly} aria-invalid={name.message !== null || undefined} onChange={(event) => set({ name: typedKitName(event.target.value) })} />
          </div>
          {name.message !== null && <p className="kit-field-error">{name.message}</p>}
        </div>
        <span className="kit-claimable">
          <Switch checked={body.enabled} label="Players can claim it" disabled={readOnly} onChange={(enabled) => set({ enabled })} />
          <span>{body.enabled ? 'Players can claim it' : 'Off'}</span>
        </span>
      </div>

      <ServerChips value={body.serverIds} servers={props.servers} allowAll={props.allowAllServers} disabled={readOnly} warning={kitTexts.serversWarning} onChange={(serverIds) => set({ serverIds })} />

      <Section
        title="Items"
        note={<Note note={itemsNote(body.items)} />}
        action={!readOnly && <button type="button" className="button button-secondary button-small" aria-expanded={picker === 'item'} onClick={() => setPicker((open) => (open === 'item' ? null : 'item'))}>Add item</button>}
      >
        {picker === 'item' && (
          <ItemPicker
            catalog={catalog}
            onClose={() => setPicker(null)}
            onPick={(item) => {
              set({ items: [...body.items, newKitItem(item.blueprint)] });
              setPicker(null);
            }}
          />
        )}
        {body.items.length === 0 ? picker !== 'item' && <p className="kit-empty">No items. Add armour, weapons or resources.</p> : <KitItemsTable items={body.items} catalog={catalog} readOnly={readOnly} onChange={(items) => set({ items })} />}
      </Section>

      <Section
        title="Dinos"
        note={<Note note={dinosNote(body.dinos)} />}
        action={!readOnly && <button type="button" className="button button-secondary button-small" aria-expanded={picker === 'dino'} onClick={() => setPicker((open) => (open === 'dino' ? null : 'dino'))}>Add dino</button>}
      >
        {picker === 'dino' && (
          <DinoPicker
            catalog={catalog}
            onClose={() => setPicker(null)}
            onPick={(species) => {
              set({ dinos: [...body.dinos, newDino(species.blueprint)] });
              setPicker(null);
            }}
          />
        )}
        {body.dinos.length === 0 ? (
          picker !== 'dino' && <p className="kit-empty">No dinos. Add as many as you like, each with its own stats and colours.</p>
        ) : (
          <>
            <div className="kit-dinos">
              {body.dinos.map((dino, index) => (
                <KitDinoRow
                  // Dino rows have no identity but their place.
                  key={index}
                  dino={dino}
                  catalog={catalog}
                  readOnly={readOnly}
                  onChange={(next) => set({ dinos: body.dinos.map((each, i) => (i === index ? next : each)) })}
                  onRemove={() => set({ dinos: body.dinos.filter((_, i) => i !== index) })}
                />
              ))}
            </div>
            <div className="kit-delivery" role="radiogroup" aria-label="How dinos are delivered">
              {deliveries.map(([value, title, text]) => (
                <label key={value} className={body.dinoDelivery === value ? 'kit-delivery-card kit-delivery-chosen' : 'kit-delivery-card'}>
                  <input type="radio" name="dino-delivery" value={value} checked={body.dinoDelivery === value} disabled={readOnly} onChange={() => set({ dinoDelivery: value })} />
                  <span className="kit-delivery-text">
                    <span className="kit-delivery-title">{title}</span>
                    <span className="kit-hint">{text}</span>
                  </span>
                </label>
              ))}
            </div>
          </>
        )}
      </Section>

      <KitRulesEditor rules={body.rules} currency={props.currency} pointsOn={props.pointsOn} readOnly={readOnly} onChange={(rules) => set({ rules })} />

      {!readOnly && (
        <EditorFooter
          editor={props}
          invalid={invalid}
          createLabel="Create kit"
          deleteLabel="Delete kit"
          deleteQuestion={`Delete /kit ${body.name}?`}
        >
          {!isNew && changed && !props.changedElsewhere && (
            <button type="button" className="button button-secondary" disabled={props.running.size > 0} onClick={props.onDiscard}>
              Discard changes
            </button>
          )}
        </EditorFooter>
      )}
    </div>
  );
}
