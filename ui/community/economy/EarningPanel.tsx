import { Minus, Plus } from 'lucide-react';
import { NumberField } from '../../core/blocks/NumberField.tsx';
import type { ServerRecord } from '../../core/overview-types.ts';
import type { EconomySettings } from '../../shared/economy/economy-types.ts';
import { CheckGroup, EconomyPanel } from './EconomyPanel.tsx';
import { earningPreview, economyTexts, ladderEdits, streakLimits, withMultiplier } from './economy-form.ts';

type Edit = (change: (copy: EconomySettings) => EconomySettings) => void;

/** Earning for time online (with the per-server factors), the welcome bonus and the daily streak. */
export function EarningPanel({
  copy,
  edit,
  readOnly,
  currency,
  servers,
}: {
  copy: EconomySettings;
  edit: Edit;
  readOnly: boolean;
  currency: string;
  servers: readonly ServerRecord[];
}) {
  const { playtime, firstJoin, streak } = copy;
  const playtimeOff = readOnly || !playtime.enabled;
  const setPlaytime = (change: Partial<EconomySettings['playtime']>) => edit((c) => ({ ...c, playtime: { ...c.playtime, ...change } }));
  const setLadder = (ladder: number[]) => edit((c) => ({ ...c, streak: { ...c.streak, ladder } }));

  return (
    <EconomyPanel title={economyTexts.earningTitle} description={earningPreview(playtime, currency) + economyTexts.earningCounted}>
      <CheckGroup label={economyTexts.forTimeOnline} checked={playtime.enabled} disabled={readOnly} onChange={(enabled) => setPlaytime({ enabled })}>
        <div className="economy-line">
          <NumberField value={playtime.points} min={0} max={100_000} label={`${currency} per period`} width={90} disabled={playtimeOff} onChange={(v) => setPlaytime({ points: v ?? playtime.points })} />
          <span>{currency} every</span>
          <NumberField value={playtime.everyMin} min={1} max={1440} label="Minutes" width={70} disabled={playtimeOff} onChange={(v) => setPlaytime({ everyMin: v ?? playtime.everyMin })} />
          <span>minutes, at most</span>
          <NumberField
            value={playtime.dailyCap === 0 ? null : playtime.dailyCap}
            min={0}
            max={10_000_000}
            label="Most a day"
            placeholder={economyTexts.noLimit}
            width={100}
            disabled={playtimeOff}
            onChange={(v) => setPlaytime({ dailyCap: v ?? 0 })}
          />
          <span>a day</span>
        </div>
        {playtime.enabled && servers.length > 1 && (
          <div className="economy-servers" role="group" aria-label={economyTexts.perServer}>
            <div className="economy-servers-title">{economyTexts.perServer}</div>
            <div className="economy-servers-grid">
              {servers.map((server) => (
                <div key={server.id} className="economy-server">
                  <span className="economy-server-name cell-ellipsis" title={server.name}>
                    {server.name}
                  </span>
                  <NumberField
                    value={playtime.serverMultipliers[server.id] ?? 1}
                    min={0}
                    max={100}
                    step="any"
                    label={`${server.name} multiplier`}
                    width={64}
                    disabled={readOnly}
                    onChange={(v) => v !== null && setPlaytime({ serverMultipliers: withMultiplier(playtime.serverMultipliers, server.id, v) })}
                  />
                  <span>x</span>
                </div>
              ))}
            </div>
          </div>
        )}
        <p className="economy-note">{economyTexts.boostNote}</p>
      </CheckGroup>

      <CheckGroup
        label={economyTexts.welcome}
        checked={firstJoin.enabled}
        disabled={readOnly}
        onChange={(enabled) => edit((c) => ({ ...c, firstJoin: { ...c.firstJoin, enabled } }))}
      >
        <div className="economy-line">
          <NumberField
            value={firstJoin.points}
            min={0}
            max={10_000_000}
            label={economyTexts.welcome}
            width={100}
            disabled={readOnly || !firstJoin.enabled}
            onChange={(v) => edit((c) => ({ ...c, firstJoin: { ...c.firstJoin, points: v ?? c.firstJoin.points } }))}
          />
          <span>
            {currency}
            {economyTexts.welcomeTail}
          </span>
        </div>
      </CheckGroup>

      <CheckGroup
        label={economyTexts.streak}
        checked={streak.enabled}
        disabled={readOnly}
        onChange={(enabled) => edit((c) => ({ ...c, streak: { ...c.streak, enabled } }))}
      >
        <p className="economy-note">{economyTexts.streakNote}</p>
        <div className="economy-ladder">
          {streak.ladder.map((amount, index) => (
            // The ladder's entries have no identity but their day.
            <label key={index} className="economy-day">
              <span className="economy-day-caption">Day {index + 1}</span>
              <NumberField
                value={amount}
                min={0}
                max={10_000_000}
                label={`Day ${index + 1}`}
                width={80}
                disabled={readOnly || !streak.enabled}
                onChange={(v) => v !== null && setLadder(ladderEdits.set(streak.ladder, index, v))}
              />
            </label>
          ))}
          {!readOnly && streak.enabled && (
            <span className="economy-ladder-buttons">
              <button
                type="button"
                className="button button-quiet button-icon"
                aria-label={economyTexts.removeDay}
                title={economyTexts.removeDay}
                disabled={streak.ladder.length <= streakLimits.minDays}
                onClick={() => setLadder(ladderEdits.removeLast(streak.ladder))}
              >
                <Minus size={15} aria-hidden="true" />
              </button>
              <button
                type="button"
                className="button button-quiet button-icon"
                aria-label={economyTexts.addDay}
                title={economyTexts.addDay}
                disabled={streak.ladder.length >= streakLimits.maxDays}
                onClick={() => setLadder(ladderEdits.add(streak.ladder))}
              >
                <Plus size={15} aria-hidden="true" />
              </button>
            </span>
          )}
        </div>
      </CheckGroup>
    </EconomyPanel>
  );
}
