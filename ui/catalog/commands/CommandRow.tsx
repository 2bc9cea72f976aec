import { LoaderCircle } from 'lucide-react';
import { useState } from 'react';
import { NumberField } from '../../core/blocks/NumberField.tsx';
import { Switch } from '../../core/blocks/Switch.tsx';
import { DurationField } from '../../shared/event-kit/DurationField.tsx';
import { COMMAND_CHANGED_ELSEWHERE, commandTexts, maxCommandCooldown, type ChatCommand } from './command-texts.ts';

/** The cooldown and cost a row edits. */
interface Costs {
  readonly cooldownSec: number;
  readonly cost: number;
}

const sameCosts = (a: Costs, b: Costs) => a.cooldownSec === b.cooldownSec && a.cost === b.cost;

/**
 * One built-in command. The cooldown and cost are edited here and saved together with "Save", naming the version
 * they were edited from; the switch and the tick box save at once. Without edits the row follows the stored values;
 * with edits, stored values changed by someone else meanwhile are flagged, and the edits stay.
 */
export function CommandRow({ command, currency, disabled, saving, onSave }: { command: ChatCommand; currency: string; disabled: boolean; saving: boolean; onSave: (change: Partial<ChatCommand>, version?: number) => void }) {
  const stored: Costs = { cooldownSec: command.cooldownSec, cost: command.cost };
  // `from`: the stored values the edits started from.
  const [edit, setEdit] = useState<Costs & { from: Costs }>({ ...stored, from: stored });
  // New stored values: a row without edits (or whose edits they now match) starts again from them.
  if (!sameCosts(edit.from, stored) && (sameCosts(edit, edit.from) || sameCosts(edit, stored))) setEdit({ ...stored, from: stored });
  const { cooldownSec, cost } = edit;
  const setCooldown = (value: number) => setEdit((previous) => ({ ...previous, cooldownSec: value }));
  const setCost = (value: number) => setEdit((previous) => ({ ...previous, cost: value }));
  const texts = commandTexts(command.name);
  const off = disabled || saving;
  const changed = !sameCosts(edit, stored);
  const changedElsewhere = changed && !sameCosts(edit.from, stored);
  return (
    <div className="command-row">
      <div className="command-text">
        <span className="mono command-usage">{texts.usage}</span>
        {texts.description !== null && <span className="command-description">{texts.description}</span>}
        {texts.second !== null && <span className="command-description">{texts.second}</span>}
      </div>
      {command.name === 'imprint' && (
        <label className="check" title="Off: babies only. On: grown tamed dinos too.">
          <input type="checkbox" checked={command.anyTamed === true} disabled={off} onChange={(event) => onSave({ anyTamed: event.target.checked })} />
          <span>Grown dinos too</span>
        </label>
      )}
      <span className="command-field">
        <span>Cooldown</span>
        <DurationField value={cooldownSec} max={maxCommandCooldown} label={`/${command.name} cooldown`} disabled={off} onChange={setCooldown} />
      </span>
      <span className="command-field">
        <span>Cost</span>
        <NumberField value={cost === 0 ? null : cost} min={0} max={1_000_000_000} label={`/${command.name} cost in ${currency}`} placeholder="Free" width={120} disabled={off} onChange={(value) => setCost(value ?? 0)} />
      </span>
      {changed && (
        <button type="button" className="button button-primary button-small" disabled={off} onClick={() => onSave({ cooldownSec, cost }, command.version)}>
          Save
        </button>
      )}
      {changedElsewhere && (
        <button type="button" className="button button-secondary button-small" disabled={off} onClick={() => setEdit({ ...stored, from: stored })}>
          Undo
        </button>
      )}
      <span className="command-switch">
        <Switch checked={command.enabled} label={`/${command.name} on`} disabled={off} onChange={(enabled) => onSave({ enabled })} />
        <span>{command.enabled ? 'On' : 'Off'}</span>
      </span>
      {saving && <LoaderCircle className="spin" size={14} role="img" aria-label="Saving" />}
      {changedElsewhere && (
        <p className="command-note tinted tinted-warn" role="status">
          {COMMAND_CHANGED_ELSEWHERE}
        </p>
      )}
    </div>
  );
}
