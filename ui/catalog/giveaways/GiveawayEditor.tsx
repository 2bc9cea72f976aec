import { LoaderCircle, Play } from 'lucide-react';
import { useEffect, useId, useRef } from 'react';
import { FieldBlock } from '../../core/blocks/FieldBlock.tsx';
import { InlineConfirm } from '../../core/blocks/InlineConfirm.tsx';
import { NumberField } from '../../core/blocks/NumberField.tsx';
import { Section } from '../../core/blocks/Section.tsx';
import { Switch } from '../../core/blocks/Switch.tsx';
import { DiscordWebhookField } from '../../shared/event-kit/DiscordWebhookField.tsx';
import type { FeedPool, FeedServer } from '../../shared/event-kit/events-feed.ts';
import { LootPoolChooser } from '../../shared/event-kit/LootPoolChooser.tsx';
import { scheduleSummary } from '../../shared/event-kit/schedule.ts';
import { ScheduleEditor } from '../../shared/event-kit/ScheduleEditor.tsx';
import { ServerChips } from '../../shared/server-chips/ServerChips.tsx';
import { giveawayTexts, type GiveawayDraft } from './giveaway-form.ts';

export interface GiveawayEditorProps {
  draft: GiveawayDraft;
  isNew: boolean;
  changed: boolean;
  /** Which of save, run and delete is out; any one disables all three. */
  running: ReadonlySet<string>;
  readOnly: boolean;
  servers: readonly FeedServer[];
  pools: readonly FeedPool[];
  nextRun: string | null;
  onChange: (draft: GiveawayDraft) => void;
  onSave: () => void;
  onRun: () => void;
  onCancel: () => void;
  onDelete: () => Promise<unknown>;
}

/** One giveaway: name, how long it is open, servers, prize, schedule, Discord, and the footer. */
export function GiveawayEditor({ draft, isNew, changed, running, readOnly, servers, pools, nextRun, onChange, onSave, onRun, onCancel, onDelete }: GiveawayEditorProps) {
  const nameField = useRef<HTMLInputElement>(null);
  const nameId = useId();
  useEffect(() => {
    if (isNew) nameField.current?.focus();
  }, [isNew]);
  const set = (change: Partial<GiveawayDraft>) => onChange({ ...draft, ...change });
  const busy = running.size > 0;
  const saving = running.has('save');
  const noServers = draft.serverIds !== null && draft.serverIds.length === 0;

  return (
    <div className="events-editor" role="group" aria-label={isNew ? 'New giveaway' : draft.name}>
      <div className="events-editor-top">
        <div className="form-field">
          <label htmlFor={nameId} className="form-field-label">
            Name
          </label>
          <input id={nameId} ref={nameField} className="text-field" placeholder="Friday night giveaway" maxLength={64} value={draft.name} disabled={readOnly} onChange={(event) => set({ name: event.target.value })} />
          <div className="form-field-hint">Shown in Discord.</div>
        </div>
        <FieldBlock label="Open for" hint="How long players have to type /enter.">
          <span className="events-inline">
            <NumberField value={draft.openMinutes} min={1} max={120} label="Minutes open" width={80} disabled={readOnly} onChange={(openMinutes) => openMinutes !== null && set({ openMinutes })} />
            <span>minutes</span>
          </span>
        </FieldBlock>
        <span className="events-switch">
          <Switch checked={draft.enabled} label="Runs on its schedule" disabled={readOnly} onChange={(enabled) => set({ enabled })} />
          <span>{draft.enabled ? `On: ${scheduleSummary(draft).toLowerCase()}` : 'Off: only runs when you press Run now'}</span>
        </span>
      </div>

      <div className="events-chips">
        <ServerChips value={draft.serverIds} servers={servers} disabled={readOnly} warning={giveawayTexts.serversWarning} note={giveawayTexts.serversNote} onChange={(serverIds) => set({ serverIds })} />
      </div>

      <Section title="Prize">
        <LootPoolChooser pools={pools} poolId={draft.poolId} picks={draft.rolls} disabled={readOnly} onChange={(poolId, rolls) => set({ poolId, rolls })} />
        <p className="events-muted">{giveawayTexts.prizeNote}</p>
      </Section>

      <Section title="Schedule">
        <ScheduleEditor record={draft} disabled={readOnly} onChange={onChange} />
      </Section>

      <Section title="Discord">
        <DiscordWebhookField value={draft.webhookUrl} kind="giveaway" readOnly={readOnly} storedHidden={readOnly && draft.webhookSet === true} onChange={(webhookUrl) => set({ webhookUrl })} />
        <p className="events-muted">{giveawayTexts.discordNote}</p>
      </Section>

      {!readOnly && (
        <div className="events-footer">
          <button type="button" className="button button-primary" disabled={busy || !changed || draft.name.trim() === '' || noServers} aria-busy={saving || undefined} onClick={onSave}>
            {saving && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
            {saving ? 'Saving…' : isNew ? 'Create giveaway' : 'Save changes'}
          </button>
          {!isNew && (
            <button type="button" className="button button-secondary" disabled={busy || changed} title={changed ? giveawayTexts.saveFirst : undefined} aria-busy={running.has('run') || undefined} onClick={onRun}>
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
                    Delete giveaway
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
