import { useId } from 'react';
import { NumberField } from '../../core/blocks/NumberField.tsx';
import { RemoveButton } from '../../core/blocks/RemoveButton.tsx';
import { Section } from '../../core/blocks/Section.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import { countPhrase } from '../../shared/event-kit/count-phrase.ts';
import { DiscordWebhookField } from '../../shared/event-kit/DiscordWebhookField.tsx';
import type { FeedPool, FeedServer } from '../../shared/event-kit/events-feed.ts';
import { LootPoolChooser } from '../../shared/event-kit/LootPoolChooser.tsx';
import { ScheduleEditor } from '../../shared/event-kit/ScheduleEditor.tsx';
import { EditorFooter } from '../event-screen/EditorFooter.tsx';
import { EventNameField } from '../event-screen/EventNameField.tsx';
import type { RecordEditorProps } from '../event-screen/use-event-records.ts';
import { RunNowButton } from '../event-screen/RunNowButton.tsx';
import { ScheduleSwitch } from '../event-screen/ScheduleSwitch.tsx';
import { huntKinds, huntTexts, newArea, type HuntArea, type HuntDraft } from './hunt-form.ts';

export interface HuntEditorProps extends RecordEditorProps<HuntDraft> {
  servers: readonly FeedServer[];
  pools: readonly FeedPool[];
  /** "Next run in 2 h", while the hunt as listed is on and has a next run. */
  nextRun: string | null;
  onRun: () => void;
}

const areaColumns: readonly TableColumn[] = [
  { label: 'Name (for you)', minWidth: 120 },
  { label: 'Lat', width: 104, minWidth: 80 },
  { label: 'Lon', width: 104, minWidth: 80 },
  { label: 'Radius', width: 96, minWidth: 72 },
  { label: 'Remove area', width: 56, hiddenLabel: true },
];

const areaLimits = { lat: { min: -100, max: 200 }, radius: { min: 0.2, max: 20 } } as const;

/** One hunt: name, server, where the loot hides, the pool, the areas, schedule, Discord, and the footer. */
export function HuntEditor(props: HuntEditorProps) {
  const { draft, isNew, changed, running, readOnly, servers, pools, nextRun, onChange, onRun } = props;
  const kindName = useId();
  const serverId = useId();
  const set = (change: Partial<HuntDraft>) => onChange({ ...draft, ...change });
  const setArea = (index: number, change: Partial<HuntArea>) => set({ areas: draft.areas.map((area, i) => (i === index ? { ...area, ...change } : area)) });

  return (
    <div className="events-editor" role="group" aria-label={isNew ? 'New hunt' : draft.name}>
      <div className="events-editor-top">
        <EventNameField value={draft.name} placeholder="Weekend box hunt" isNew={isNew} disabled={readOnly} onChange={(name) => set({ name })} />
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
        <ScheduleSwitch event={draft} disabled={readOnly} onChange={(enabled) => set({ enabled })} />
      </div>

      <Section title="Hidden in">
        <div className="events-cards" role="radiogroup" aria-label="Hidden in">
          {huntKinds.map((choice) => (
            <label key={choice.kind} className={draft.kind === choice.kind ? 'events-card events-card-chosen' : 'events-card'}>
              <input type="radio" name={kindName} value={choice.kind} checked={draft.kind === choice.kind} disabled={readOnly} onChange={() => set({ kind: choice.kind })} />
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
          <table className="table table-fixed table-compact events-areas">
            <TableColumns columns={areaColumns} />
            <tbody>
              {draft.areas.map((area, index) => (
                // Areas have no identity but their place.
                <tr key={index}>
                  <td>
                    <input className="text-field" aria-label="Area name" placeholder="Redwoods" maxLength={40} value={area.name} disabled={readOnly} onChange={(event) => setArea(index, { name: event.target.value })} />
                  </td>
                  <td>
                    <NumberField value={area.lat} {...areaLimits.lat} step="any" label="Latitude" disabled={readOnly} onChange={(lat) => lat !== null && setArea(index, { lat })} />
                  </td>
                  <td>
                    <NumberField value={area.lon} {...areaLimits.lat} step="any" label="Longitude" disabled={readOnly} onChange={(lon) => lon !== null && setArea(index, { lon })} />
                  </td>
                  <td>
                    <NumberField value={area.radius} {...areaLimits.radius} step="any" label="Radius" disabled={readOnly} onChange={(radius) => radius !== null && setArea(index, { radius })} />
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
        <EditorFooter
          editor={props}
          invalid={draft.name.trim() === ''}
          createLabel="Create hunt"
          deleteLabel="Delete hunt"
          deleteQuestion={`Delete ${draft.name}?`}
        >
          {!isNew && <RunNowButton changed={changed} running={running} nextRun={nextRun} onRun={onRun} />}
        </EditorFooter>
      )}
    </div>
  );
}
