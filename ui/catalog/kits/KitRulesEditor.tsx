import { FieldGroup } from '../../core/blocks/FieldGroup.tsx';
import { LabeledRow } from '../../core/blocks/LabeledRow.tsx';
import { NumberField } from '../../core/blocks/NumberField.tsx';
import { Section } from '../../core/blocks/Section.tsx';
import { clockTime, cooldownHours, defaultHours, kitTexts, limitEdit, localDateTime, rulesProblem, toggledDay, type ClaimLimit, type ClaimPeriod, type KitRules } from './kit-form.ts';

const dayButtons = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'] as const;
const periods: readonly [ClaimPeriod, string][] = [
  ['day', 'a day'],
  ['week', 'a week'],
  ['ever', 'in all'],
];

function LimitRow({ row, value, readOnly, onChange }: { row: string; value: ClaimLimit | null; readOnly: boolean; onChange: (value: ClaimLimit | null) => void }) {
  return (
    <LabeledRow label={row}>
      <NumberField value={value?.limit ?? null} min={1} max={100_000} label={`${row} limit`} placeholder="No limit" width={110} disabled={readOnly} onChange={(limit) => onChange(limitEdit(value, limit))} />
      {value !== null && (
        <select className="select kit-select" aria-label={`${row} period`} value={value.period} disabled={readOnly} onChange={(event) => onChange({ ...value, period: event.target.value as ClaimPeriod })}>
          {periods.map(([period, text]) => (
            <option key={period} value={period}>
              {text}
            </option>
          ))}
        </select>
      )}
    </LabeledRow>
  );
}

/** The claiming rules of a kit: cost, limits, when, and who; the first failing check replaces the note. */
export function KitRulesEditor({
  rules,
  currency,
  pointsOn,
  readOnly,
  onChange,
}: {
  rules: KitRules;
  currency: string;
  pointsOn: boolean;
  readOnly: boolean;
  onChange: (rules: KitRules) => void;
}) {
  const set = (change: Partial<KitRules>) => onChange({ ...rules, ...change });
  const problem = rulesProblem(rules);
  const schedule = rules.schedule;
  return (
    <Section title="Rules" note={problem === null ? kitTexts.rulesNote : <span className="tone-text-err">{problem}</span>}>
      <div className="kit-rules">
        <FieldGroup title="Cost">
          <LabeledRow label={`${currency} per claim`}>
            <NumberField value={rules.cost === 0 ? null : rules.cost} min={0} max={1_000_000_000} label={`Cost in ${currency}`} placeholder="Free" width={140} disabled={readOnly} onChange={(cost) => set({ cost: cost ?? 0 })} />
          </LabeledRow>
          {rules.cost > 0 && (
            <LabeledRow label="Free claims first">
              <NumberField value={rules.freeUses === 0 ? null : rules.freeUses} min={0} max={1000} label="Free claims before the cost" placeholder="None" width={90} disabled={readOnly} onChange={(freeUses) => set({ freeUses: freeUses ?? 0 })} />
              <span className="kit-after">per player</span>
            </LabeledRow>
          )}
          {rules.cost > 0 && !pointsOn && <p className="kit-warning">Points are off, so the kit is free until you turn them on under Economy.</p>}
        </FieldGroup>

        <FieldGroup title="Limits">
          <LabeledRow label="Cooldown">
            <NumberField value={cooldownHours.shown(rules.cooldownSec)} min={0} max={8760} step="any" label="Cooldown in hours" placeholder="None" width={90} disabled={readOnly} onChange={(hours) => set({ cooldownSec: cooldownHours.stored(hours) })} />
            <span className="kit-after">hours between claims</span>
          </LabeledRow>
          <LimitRow row="Per player" value={rules.perPlayer} readOnly={readOnly} onChange={(perPlayer) => set({ perPlayer })} />
          <LimitRow row="Per tribe" value={rules.perTribe} readOnly={readOnly} onChange={(perTribe) => set({ perTribe })} />
          <LabeledRow label="Total stock">
            <NumberField value={rules.stock} min={1} max={10_000_000} label="Claims by everyone" placeholder="No limit" width={110} disabled={readOnly} onChange={(stock) => set({ stock })} />
            <span className="kit-after">claims by everyone</span>
          </LabeledRow>
        </FieldGroup>

        <FieldGroup title="When">
          <LabeledRow label="From">
            <input type="datetime-local" className="text-field kit-date" aria-label="Available from" disabled={readOnly} value={localDateTime.shown(rules.from)} onChange={(event) => set({ from: localDateTime.stored(event.target.value) })} />
          </LabeledRow>
          <LabeledRow label="Until">
            <input type="datetime-local" className="text-field kit-date" aria-label="Available until" disabled={readOnly} value={localDateTime.shown(rules.until)} onChange={(event) => set({ until: localDateTime.stored(event.target.value) })} />
          </LabeledRow>
          <label className="check">
            <input type="checkbox" checked={schedule !== null} disabled={readOnly} onChange={(event) => set({ schedule: event.target.checked ? { ...defaultHours, days: [...defaultHours.days] } : null })} />
            <span>Only at certain hours</span>
          </label>
          {schedule !== null && (
            <div className="kit-hours">
              <div className="kit-days" role="group" aria-label="Days">
                {dayButtons.map((name, day) => (
                  <button key={name} type="button" className="chip" aria-pressed={schedule.days.includes(day)} disabled={readOnly} onClick={() => set({ schedule: { ...schedule, days: toggledDay(schedule.days, day) } })}>
                    {name}
                  </button>
                ))}
              </div>
              <div className="kit-times">
                <input type="time" className="text-field kit-time" aria-label="From time" disabled={readOnly} value={clockTime.shown(schedule.startMin)} onChange={(event) => set({ schedule: { ...schedule, startMin: clockTime.stored(event.target.value) } })} />
                <span>to</span>
                <input type="time" className="text-field kit-time" aria-label="To time" disabled={readOnly} value={clockTime.shown(schedule.endMin)} onChange={(event) => set({ schedule: { ...schedule, endMin: clockTime.stored(event.target.value) } })} />
              </div>
              <p className="kit-hint">In the time zone set under Economy. An end before the start runs past midnight.</p>
            </div>
          )}
        </FieldGroup>

        <FieldGroup title="Who and how it's listed">
          <LabeledRow label="Played at least">
            <NumberField value={rules.minPlayHours} min={0} max={100_000} step="any" label="Least hours played" placeholder="Anyone" width={100} disabled={readOnly} onChange={(minPlayHours) => set({ minPlayHours })} />
            <span className="kit-after">hours</span>
          </LabeledRow>
          <LabeledRow label="Starter kit">
            <NumberField value={rules.maxPlayHours} min={0} max={100_000} step="any" label="Only in their first hours" placeholder="No" width={100} disabled={readOnly} onChange={(maxPlayHours) => set({ maxPlayHours })} />
            <span className="kit-after">first hours only</span>
          </LabeledRow>
          <label className="check">
            <input type="checkbox" checked={rules.hidden} disabled={readOnly} onChange={(event) => set({ hidden: event.target.checked })} />
            <span>Hidden from /kit (players need to know the name)</span>
          </label>
          <LabeledRow label="Description">
            <input className="text-field" aria-label="Description" placeholder="Shown in the app" maxLength={200} disabled={readOnly} value={rules.description ?? ''} onChange={(event) => set({ description: event.target.value === '' ? null : event.target.value })} />
          </LabeledRow>
        </FieldGroup>
      </div>
    </Section>
  );
}
