import { FieldBlock } from '../../core/blocks/FieldBlock.tsx';
import { NumberField } from '../../core/blocks/NumberField.tsx';
import { Section } from '../../core/blocks/Section.tsx';
import { DiscordWebhookField } from '../../shared/event-kit/DiscordWebhookField.tsx';
import type { FeedPool, FeedServer } from '../../shared/event-kit/events-feed.ts';
import { LootPoolChooser } from '../../shared/event-kit/LootPoolChooser.tsx';
import { ScheduleEditor } from '../../shared/event-kit/ScheduleEditor.tsx';
import { ServerChips } from '../../shared/server-chips/ServerChips.tsx';
import { EditorFooter } from '../event-screen/EditorFooter.tsx';
import { EventNameField } from '../event-screen/EventNameField.tsx';
import type { RecordEditorProps } from '../event-screen/use-event-records.ts';
import { RunNowButton } from '../event-screen/RunNowButton.tsx';
import { ScheduleSwitch } from '../event-screen/ScheduleSwitch.tsx';
import { giveawayTexts, type GiveawayDraft } from './giveaway-form.ts';

export interface GiveawayEditorProps extends RecordEditorProps<GiveawayDraft> {
  servers: readonly FeedServer[];
  pools: readonly FeedPool[];
  /** "Next run in 2 h", while the giveaway as listed is on and has a next run. */
  nextRun: string | null;
  onRun: () => void;
}

/** One giveaway: name, how long it is open, servers, prize, schedule, Discord, and the footer. */
export function GiveawayEditor(props: GiveawayEditorProps) {
  const { draft, isNew, changed, running, readOnly, servers, pools, nextRun, onChange, onRun } = props;
  const set = (change: Partial<GiveawayDraft>) => onChange({ ...draft, ...change });
  const noServers = draft.serverIds !== null && draft.serverIds.length === 0;

  return (
    <div className="events-editor" role="group" aria-label={isNew ? 'New giveaway' : draft.name}>
      <div className="events-editor-top">
        <EventNameField value={draft.name} placeholder="Friday night giveaway" hint="Shown in Discord." isNew={isNew} disabled={readOnly} onChange={(name) => set({ name })} />
        <FieldBlock label="Open for" hint="How long players have to type /enter.">
          <span className="events-inline">
            <NumberField value={draft.openMinutes} min={1} max={120} label="Minutes open" width={80} disabled={readOnly} onChange={(openMinutes) => openMinutes !== null && set({ openMinutes })} />
            <span>minutes</span>
          </span>
        </FieldBlock>
        <ScheduleSwitch event={draft} disabled={readOnly} onChange={(enabled) => set({ enabled })} />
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
        <EditorFooter
          editor={props}
          invalid={draft.name.trim() === '' || noServers}
          createLabel="Create giveaway"
          deleteLabel="Delete giveaway"
          deleteQuestion={`Delete ${draft.name}?`}
        >
          {!isNew && <RunNowButton changed={changed} running={running} nextRun={nextRun} onRun={onRun} />}
        </EditorFooter>
      )}
    </div>
  );
}
