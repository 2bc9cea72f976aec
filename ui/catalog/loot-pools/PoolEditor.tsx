import { Package } from 'lucide-react';
import { useEffect, useId, useRef, useState } from 'react';
import { Section } from '../../core/blocks/Section.tsx';
import type { Catalog } from '../../shared/catalog/catalog-types.ts';
import { ItemPicker } from '../../shared/catalog/ItemPicker.tsx';
import { itemName } from '../../shared/catalog/naming.ts';
import { countPhrase } from '../../shared/event-kit/count-phrase.ts';
import { newKitItem } from '../../shared/kit-item/kit-item.ts';
import { EditorFooter } from '../event-screen/EditorFooter.tsx';
import type { RecordEditorProps } from '../event-screen/use-event-records.ts';
import { PoolEntryBlock } from './PoolEntryBlock.tsx';
import { canSave, chanceText, poolTexts, type PoolDraft } from './pool-form.ts';

/** Where the one item picker is open: above the entries (a new entry), or under one entry. */
type Picker = { at: 'top' } | { at: 'entry'; index: number } | null;

export interface PoolEditorProps extends RecordEditorProps<PoolDraft> {
  usedBy: readonly string[];
  catalog: Catalog | null | undefined;
}

/** One pool: its name, its weighted entries with their items, and the footer that saves or deletes it. */
export function PoolEditor(props: PoolEditorProps) {
  const { draft, isNew, readOnly, usedBy, catalog, onChange } = props;
  const [picker, setPicker] = useState<Picker>(null);
  const nameField = useRef<HTMLInputElement>(null);
  const nameId = useId();
  useEffect(() => {
    if (isNew) nameField.current?.focus();
  }, [isNew]);

  const entries = draft.entries;
  const setEntries = (next: PoolDraft['entries']) => onChange({ ...draft, entries: next });
  const pickerUnder = (index: number) => picker?.at === 'entry' && picker.index === index;

  return (
    <div className="pool-editor" role="group" aria-label={isNew ? 'New pool' : draft.name}>
      <div className="pool-name">
        <label htmlFor={nameId} className="form-field-label">
          Name
        </label>
        <input id={nameId} ref={nameField} className="text-field" placeholder="Starter loot" maxLength={64} value={draft.name} disabled={readOnly} onChange={(event) => onChange({ ...draft, name: event.target.value })} />
        {usedBy.length > 0 && <p className="pool-used-by">Used by {usedBy.join(', ')}.</p>}
      </div>

      <Section
        title="Entries"
        note={entries.length > 0 ? countPhrase(entries.length, 'entry', 'entries') : undefined}
        action={!readOnly && (
          <>
            <button type="button" className="button button-secondary button-small" aria-expanded={picker?.at === 'top'} onClick={() => setPicker((open) => (open?.at === 'top' ? null : { at: 'top' }))}>
              Add item
            </button>
            <button
              type="button"
              className="button button-secondary button-small"
              onClick={() => {
                setEntries([...entries, { name: poolTexts.newPackage, weight: 1, items: [] }]);
                setPicker({ at: 'entry', index: entries.length });
              }}
            >
              <Package size={14} aria-hidden="true" />
              Add package
            </button>
          </>
        )}
      >
        {picker?.at === 'top' && (
          <ItemPicker
            catalog={catalog}
            onClose={() => setPicker(null)}
            onPick={(item) => {
              setEntries([...entries, { name: itemName(catalog, item.blueprint), weight: 1, items: [newKitItem(item.blueprint)] }]);
              setPicker(null);
            }}
          />
        )}
        {entries.length === 0 && picker === null && <p className="pool-empty">{poolTexts.noEntries}</p>}
        <div className="pool-entries">
          {entries.map((entry, index) => (
            <PoolEntryBlock
              // Entries have no identity but their place.
              key={index}
              entry={entry}
              chance={chanceText(entry.weight, entries)}
              catalog={catalog}
              readOnly={readOnly}
              pickerOpen={pickerUnder(index)}
              onTogglePicker={() => setPicker((open) => (open?.at === 'entry' && open.index === index ? null : { at: 'entry', index }))}
              onChange={(next) => setEntries(entries.map((each, i) => (i === index ? next : each)))}
              onRemove={() => {
                setPicker(null);
                setEntries(entries.filter((_, i) => i !== index));
              }}
            />
          ))}
        </div>
      </Section>

      {!readOnly && (
        <EditorFooter
          editor={props}
          invalid={!canSave(draft)}
          createLabel="Create pool"
          deleteLabel="Delete pool"
          deleteQuestion={`Delete ${draft.name.trim()}?${usedBy.length > 0 ? poolTexts.deleteExtra : ''}`}
        />
      )}
    </div>
  );
}
