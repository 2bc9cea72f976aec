import { LoaderCircle, Play } from 'lucide-react';
import { useEffect, useId, useRef } from 'react';
import { InlineConfirm } from '../../core/blocks/InlineConfirm.tsx';
import { NumberField } from '../../core/blocks/NumberField.tsx';
import { RemoveButton } from '../../core/blocks/RemoveButton.tsx';
import { Section } from '../../core/blocks/Section.tsx';
import { Switch } from '../../core/blocks/Switch.tsx';
import { countPhrase } from '../../shared/event-kit/count-phrase.ts';
import { DiscordWebhookField } from '../../shared/event-kit/DiscordWebhookField.tsx';
import type { FeedPool, FeedServer } from '../../shared/event-kit/events-feed.ts';
import { LootPoolChooser } from '../../shared/event-kit/LootPoolChooser.tsx';
import { scheduleSummary } from '../../shared/event-kit/schedule.ts';
import { ScheduleEditor } from '../../shared/event-kit/ScheduleEditor.tsx';
import { huntKinds, huntTexts, newArea, type HuntArea, type HuntDraft } from './hunt-form.ts';

export interface HuntEditorProps {
  draft: HuntDraft;
  isNew: boolean;
  changed: boolean;
  /** Which of save, run and delete is out; any one disables all three. */
  running: ReadonlySet<string>;
  readOnly: boolean;
  servers: readonly FeedServer[];
  pools: readonly FeedPool[];
  /** "Next run in 2 h", while the hunt as listed is on and has a next run. */
  nextRun: string | null;
  onChange: (draft: HuntDraft) => void;
  onSave: () => void;
  onRun: () => void;
  onCancel: () => void;
  onDelete: () => Promise<unknown>;
}

const areaLimits = { lat: { min: -100, max: 200 }, radius: { min: 0.2, max: 20 } } as const;

/** One hunt: name, server, where the loot hides, the pool, the areas, schedule, Discord, and the footer. */
export function HuntEditor({ draft, isNew, changed, running, readOnly, servers, pools, nextRun, onChange, onSave, onRun, onCancel, onDelete }: HuntEditorProps) {
  const nameField = useRef<HTMLInputElement>(null);
  const nameId = useId();
  const serverId = useId();
  useEffect(() => {
    if (isNew) nameField.current?.focus();
  }, [isNew]);
  const set = (change: Partial<HuntDraft>) => onChange({ ...draft, ...change });
  const setArea = (index: number, change: Partial<HuntArea>) => set({ areas: draft.areas.map((area, i) => (i === index ? { ...area, ...change } : area)) });
  const busy = running.size > 0;
  const saving = running.has('save');

  return (
    <div className="events-editor" role="group" aria-label={isNew ? 'New hunt' : draft.name}>
      <div className="events-editor-top">
        <div className="form-field">
          <label htmlFor={nameId} className="form-field-label">
            Name
          </label>
          <input id={nameId} ref={nameField} className="text-field" placeholder="Weekend box hunt" maxLength={64} value={draft.name} disabled={readOnly} onChange={(event) => set({ name: event.target.value })} />
        </div>
        <div className="form-field">
          <label htmlFor={serverId} className="form-field-label">
            Server
          </label>
          <select id={serverId} className="select" value={draft.serverId} disabled={readOnly} onChange={(event) => set({ serverId: event.target.value })}>
            {!servers.some((server) => server.id === draft.serverId) && <option value={draft.serverId}>Unknown server</option>}
            {servers.map((server) => (
              <option key={server.id} value={server.id}>
                {server.name}
              </option>
            ))}
          </select>
        </div>
        <span className="events-switch">
          <Switch checked={draft.enabled} label="Runs on its schedule" disabled={readOnly} onChange={(enabled) => set({ enabled })} />
          <span>{draft.enabled ? `On: ${scheduleSummary(draft).toLowerCase()}` : 'Off: only runs when you press Run now'}</span>
        </span>
      </div>

      <Section title="Hidden in">
        <div className="events-cards" role="radiogroup" aria-label="Hidden in">
          {huntKinds.map((choice) => (
            <label key={choice.kind} className={draft.kind === choice.kind ? 'events-card events-card-chosen' : 'events-card'}>
              <input type="radio" name={`${nameId}-kind`} value={choice.kind} checked={draft.kind === choice.kind} disabled={readOnly} onChange={() => set({ kind: choice.kind })} />
              <span className="events-card-text">
                <span className="events-card-title">{choice.title}</span>
                <span className="events-muted">{choice.text}</span>
              </span>
            </label>
          ))}
        </div>
        {draft.kind === 'purlovia' && (
          <div className="events-line">
            <span>Purlovia level</span>
            <NumberField value={draft.dinoLevel} min={1} max={500} label="Purlovia level" width={80} disabled={readOnly} onChange={(dinoLevel) => dinoLevel !== null && set({ dinoLevel })} />
          </div>
        )}
      </Section>

      <Section title="Loot">
        <LootPoolChooser pools={pools} poolId={draft.poolId} picks={draft.rolls} disabled={readOnly} onChange={(poolId, rolls) => set({ poolId, rolls })} />
      </Section>

      <Section
        title="Where"
        note={countPhrase(draft.areas.length, 'area')}
        action={!readOnly && (
          <button type="button" className="button button-secondary button-small" onClick={() => set({ areas: [...draft.areas, newArea()] })}>
            Add area
          </button>
        )}
      >
        <p className="events-muted">{huntTexts.placement}</p>
        {draft.areas.length === 0 ? (
          <p className="events-warning">{huntTexts.noAreas}</p>
        ) : (
          <table className="table events-areas">
            <thead>
              <tr>
                <th scope="col">Name (for you)</th>
                <th scope="col">Lat</th>
                <th scope="col">Lon</th>
                <th scope="col">Radius</th>
                <th scope="col">
                  <span className="visually-hidden">Remove area</span>
                </th>
              </tr>
            </thead>
            <tbody>
              {draft.areas.map((area, index) => (
                // Areas have no identity but their place.
                <tr key={index}>
                  <td>
                    <input className="text-field" aria-label="Area name" placeholder="Redwoods" maxLength={40} value={area.name} disabled={readOnly} onChange={(event) => setArea(index, { name: event.target.value })} />
                  </td>
                  <td>
                    <NumberField value={area.lat} {...areaLimits.lat} step="any" label="Latitude" width={80} disabled={readOnly} onChange={(lat) => lat !== null && setArea(index, { lat })} />
                  </td>
                  <td>
                    <NumberField value={area.lon} {...areaLimits.lat} step="any" label="Longitude" width={80} disabled={readOnly} onChange={(lon) => lon !== null && setArea(index, { lon })} />
                  </td>
                  <td>
                    <NumberField value={area.radius} {...areaLimits.radius} step="any" label="Radius" width={72} disabled={readOnly} onChange={(radius) => radius !== null && setArea(index, { radius })} />
                  </td>
                  <td>{!readOnly && <RemoveButton label="Remove area" onPress={() => set({ areas: draft.areas.filter((_, i) => i !== index) })} />}</td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
        <div className="events-line">
          <span>Discord gets a spot up to</span>
          <NumberField value={draft.hintRadius} min={0} max={20} step="any" label="How far off the posted spot is" width={72} disabled={readOnly} onChange={(hintRadius) => hintRadius !== null && set({ hintRadius })} />
          <span>
            lat/lon away from the real one, rounded{draft.hintRadius === 0 && <span className="events-warning-text">: 0 posts the exact spot</span>}.
          </span>
        </div>
      </Section>

      <Section title="Schedule">
        <ScheduleEditor record={draft} disabled={readOnly} onChange={onChange} />
      </Section>

      <Section title="Discord">
        <DiscordWebhookField value={draft.webhookUrl} kind={draft.kind} readOnly={readOnly} storedHidden={readOnly && draft.webhookSet === true} onChange={(webhookUrl) => set({ webhookUrl })} />
      </Section>

      {!readOnly && (
        <div className="events-footer">
          <button type="button" className="button button-primary" disabled={busy || !changed || draft.name.trim() === ''} aria-busy={saving || undefined} onClick={onSave}>
            {saving && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
            {saving ? 'Saving…' : isNew ? 'Create hunt' : 'Save changes'}
          </button>
          {!isNew && (
            <button type="button" className="button button-secondary" disabled={busy || changed} title={changed ? huntTexts.saveFirst : undefined} aria-busy={running.has('run') || undefined} onClick={onRun}>
              {running.has('run') ? <LoaderCircle className="spin" size={14} aria-hidden="true" /> : <Play size={14} aria-hidden="true" />}
              Run now
            </button>
          )}
          {isNew && (
            <button type="button" className="button button-secondary" disabled={busy} onClick={onCancel}>
              Cancel
            </button>
          )}
          {nextRun !== null && <span className="events-muted">{nextRun}</span>}
          {!isNew && (
            <span className="events-footer-end">
              <InlineConfirm
                label="Delete"
                question={`Delete ${draft.name}?`}
                look="danger"
                busy={busy}
                disabled={busy}
                trigger={(ask) => (
                  <button type="button" className="button button-danger" disabled={busy} onClick={ask}>
                    Delete hunt
                  </button>
                )}
                onConfirm={onDelete}
              />
            </span>
          )}
        </div>
      )}
    </div>
  );
}
