import { memo, type Ref } from 'react';
import { SidePanel } from '../core/blocks/SidePanel.tsx';
import type { ActivityEvent, BotRecord, ServerRecord } from '../core/overview-types.ts';
import { BotControls } from '../shared/BotControls.tsx';
import { BotDetails } from './BotDetails.tsx';
import { BotName } from '../shared/BotName.tsx';
import { BotRecent } from './BotRecent.tsx';
import { BotTrends } from './BotTrends.tsx';
import type { BotRights } from './bot-rights.ts';
import { startSeconds, type BotRow } from './bot-rows.ts';
import { PendingStartStrip } from './PendingStartStrip.tsx';
import { ServerPicker } from './ServerPicker.tsx';
import type { BotActions } from './use-bot-actions.ts';

export interface BotSidePanelProps {
  row: BotRow;
  clock: number;
  servers: readonly ServerRecord[];
  bots: readonly BotRecord[];
  activity: readonly ActivityEvent[];
  /** Whether the user may change this bot: the controls, the pending start's Cancel and the server drop-down. */
  rights: BotRights;
  /** Whether the user may put bots on this server. */
  mayUseServer: (serverId: string) => boolean;
  /** The list's filter or search hides the bot. */
  hidden: boolean;
  actions: BotActions;
  collator: Intl.Collator;
  panelRef?: Ref<HTMLElement>;
  onClose: () => void;
}

export const hiddenBotNote = 'The list’s filter hides this bot now.';

/**
 * One bot in detail: what it does, its controls for those who may change it, and what happened to it lately. Drawn
 * again only when something it shows changes.
 */
export const BotSidePanel = memo(function BotSidePanel({
  row,
  clock,
  servers,
  bots,
  activity,
  rights,
  mayUseServer,
  hidden,
  actions,
  collator,
  panelRef,
  onClose,
}: BotSidePanelProps) {
  const { bot } = row;
  const starts = startSeconds(row, clock);
  return (
    <SidePanel title={<BotName id={bot.id} />} onClose={onClose} ref={panelRef}>
      {hidden && <p className="bot-panel-note">{hiddenBotNote}</p>}
      <div className="bot-panel-part">
        <BotDetails row={row} clock={clock} />
      </div>
      {rights.note !== null && <p className="bot-panel-part bot-panel-rights muted">{rights.note}</p>}
      {rights.manage && (
        <div className="bot-panel-part bot-panel-manage" key={bot.id}>
          {starts !== null && (
            <PendingStartStrip
              serverName={row.server?.name ?? null}
              seconds={starts}
              onCancel={() => actions.cancelStart(bot.id)}
            />
          )}
          <BotControls
            autoJoin={bot.autoJoin}
            startRequested={bot.startRequested}
            hasServer={bot.serverId !== null}
            state={row.state}
            connected={row.connected}
            onAutoJoin={(next) => actions.setAutoJoin(bot.id, next)}
            onAction={(action) => actions.control(bot.id, action)}
          />
          <ServerPicker
            bot={bot}
            servers={servers}
            bots={bots}
            mayUseServer={mayUseServer}
            collator={collator}
            onMove={(serverId) => actions.moveBot(bot.id, serverId)}
          />
        </div>
      )}
      <BotTrends row={row} />
      <BotRecent botId={bot.id} activity={activity} />
    </SidePanel>
  );
});
