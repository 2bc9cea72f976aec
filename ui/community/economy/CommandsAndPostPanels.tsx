import { NumberField } from '../../core/blocks/NumberField.tsx';
import { FieldBlock } from '../../core/blocks/FieldBlock.tsx';
import type { EconomySettings, LeaderboardBoard, LeaderboardFrequency } from '../../shared/economy/economy-types.ts';
import { DiscordWebhookField } from '../../shared/event-kit/DiscordWebhookField.tsx';
import { OnOffSwitch } from '../settings-kit/OnOffSwitch.tsx';
import { CheckGroup, EconomyPanel } from './EconomyPanel.tsx';
import { economyTexts, weekdayNames } from './economy-form.ts';

type Edit = (change: (copy: EconomySettings) => EconomySettings) => void;

interface PanelProps {
  copy: EconomySettings;
  edit: Edit;
  readOnly: boolean;
  currency: string;
}

function CommandLabel({ usage, description }: { usage: string; description: string }) {
  return (
    <span className="economy-command">
      <span className="mono">{usage}</span>
      <span className="muted">{description}</span>
    </span>
  );
}

/** The points commands players may type, and the rules of /pay. */
export function PlayerCommandsPanel({ copy, edit, readOnly, currency }: PanelProps) {
  const setCommand = (key: keyof EconomySettings['commands'], on: boolean) => edit((c) => ({ ...c, commands: { ...c.commands, [key]: on } }));
  const setPay = (change: Partial<EconomySettings['pay']>) => edit((c) => ({ ...c, pay: { ...c.pay, ...change } }));
  const { pay } = copy;
  return (
    <EconomyPanel title={economyTexts.commandsTitle} description={economyTexts.commandsDescription}>
      <CheckGroup label={<CommandLabel usage="/points" description="Their balance and where they rank." />} checked={copy.commands.points} disabled={readOnly} onChange={(on) => setCommand('points', on)} />
      <CheckGroup label={<CommandLabel usage="/playtime" description="Their time played, all time and the last 7 days." />} checked={copy.commands.playtime} disabled={readOnly} onChange={(on) => setCommand('playtime', on)} />
      <CheckGroup label={<CommandLabel usage="/top points | playtime" description="The top 5, and their own place." />} checked={copy.commands.top} disabled={readOnly} onChange={(on) => setCommand('top', on)} />
      <CheckGroup label={<CommandLabel usage="/pay <gamertag> <amount>" description={`Send ${currency} to another player.`} />} checked={pay.enabled} disabled={readOnly} onChange={(enabled) => setPay({ enabled })}>
        {pay.enabled && (
          <div className="economy-line">
            <span>At least</span>
            <NumberField value={pay.min} min={0} max={10_000_000} label="Least to send" width={90} disabled={readOnly} onChange={(v) => setPay({ min: v ?? pay.min })} />
            <span>, at most</span>
            <NumberField value={pay.dailyLimit === 0 ? null : pay.dailyLimit} min={0} max={1_000_000_000} label="Most a day" placeholder={economyTexts.noLimit} width={110} disabled={readOnly} onChange={(v) => setPay({ dailyLimit: v ?? 0 })} />
            <span>a day, tax</span>
            <NumberField value={pay.taxPct} min={0} max={90} step="any" label="Tax percent" width={64} disabled={readOnly} onChange={(v) => setPay({ taxPct: v ?? pay.taxPct })} />
            <span>% (kept by nobody)</span>
          </div>
        )}
      </CheckGroup>
    </EconomyPanel>
  );
}

const hours = Array.from({ length: 24 }, (_, hour) => hour);

/** The scheduled leaderboard post: when, what, and the Discord webhook it goes to. */
export function LeaderboardPanel({ copy, edit, readOnly, currency }: PanelProps) {
  const board = copy.leaderboard;
  const setBoard = (change: Partial<EconomySettings['leaderboard']>) => edit((c) => ({ ...c, leaderboard: { ...c.leaderboard, ...change } }));
  return (
    <EconomyPanel
      title={economyTexts.leaderboardTitle}
      label={economyTexts.leaderboardPanel}
      description={economyTexts.leaderboardDescription}
      aside={<OnOffSwitch checked={board.enabled} label={economyTexts.leaderboardOn} disabled={readOnly} onChange={(enabled) => setBoard({ enabled })} />}
    >
      <div className="economy-fields">
        <FieldBlock label="When">
          <div className="economy-line">
            <select className="select economy-select" aria-label="How often" disabled={readOnly} value={board.frequency} onChange={(event) => setBoard({ frequency: event.target.value as LeaderboardFrequency })}>
              <option value="daily">Every day</option>
              <option value="weekly">Every week</option>
            </select>
            {board.frequency === 'weekly' && (
              <>
                <span>on</span>
                <select className="select economy-select" aria-label="Day" disabled={readOnly} value={board.weekday} onChange={(event) => setBoard({ weekday: Number(event.target.value) })}>
                  {weekdayNames.map((name, day) => (
                    <option key={name} value={day}>
                      {name}
                    </option>
                  ))}
                </select>
              </>
            )}
            <span>at</span>
            <select className="select economy-select" aria-label="Hour" disabled={readOnly} value={board.hour} onChange={(event) => setBoard({ hour: Number(event.target.value) })}>
              {hours.map((hour) => (
                <option key={hour} value={hour}>
                  {`${String(hour).padStart(2, '0')}:00`}
                </option>
              ))}
            </select>
          </div>
        </FieldBlock>
        <FieldBlock label="What">
          <div className="economy-line">
            <span>Top</span>
            <NumberField value={board.size} min={3} max={25} label="How many" width={64} disabled={readOnly} onChange={(v) => setBoard({ size: v ?? board.size })} />
            <span>by</span>
            <select className="select economy-select" aria-label="Board" disabled={readOnly} value={board.board} onChange={(event) => setBoard({ board: event.target.value as LeaderboardBoard })}>
              <option value="both">{`${currency} and playtime`}</option>
              <option value="points">{currency}</option>
              <option value="playtime">Playtime</option>
            </select>
          </div>
        </FieldBlock>
      </div>
      <FieldBlock label="Discord webhook">
        <DiscordWebhookField
          value={board.webhookUrl}
          onChange={(webhookUrl) => setBoard({ webhookUrl })}
          kind="leaderboard"
          endpoint="/account/economy/test-webhook"
          readOnly={readOnly}
          emptyHint={economyTexts.webhookEmptyHint}
          storedHidden={board.webhookSet === true}
        />
      </FieldBlock>
    </EconomyPanel>
  );
}
