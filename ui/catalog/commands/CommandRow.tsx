import { LoaderCircle } from 'lucide-react';
import { useState } from 'react';
import { NumberField } from '../../core/blocks/NumberField.tsx';
import { Switch } from '../../core/blocks/Switch.tsx';
import { DurationField } from '../../shared/event-kit/DurationField.tsx';
import { commandTexts, maxCommandCooldown, type ChatCommand } from './command-texts.ts';

/**
 * One built-in command. The cooldown and cost are edited here and saved together with "Save"; the switch and the
 * tick box save at once. The screen gives it a new key when the stored values change, so its working values start
 * again from them.
 */
export function CommandRow({ command, currency, disabled, saving, onSave }: { command: ChatCommand; currency: string; disabled: boolean; saving: boolean; onSave: (change: Partial<ChatCommand>) => void }) {
  const [cooldownSec, setCooldown] = useState(command.cooldownSec);
  const [cost, setCost] = useState(command.cost);
  const texts = commandTexts(command.name);
  const off = disabled || saving;
  const changed = cooldownSec !== command.cooldownSec || cost !== command.cost;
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
        <button type="button" className="button button-primary button-small" disabled={off} onClick={() => onSave({ cooldownSec, cost })}>
          Save
        </button>
      )}
      <span className="command-switch">
        <Switch checked={command.enabled} label={`/${command.name} on`} disabled={off} onChange={(enabled) => onSave({ enabled })} />
        <span>{command.enabled ? 'On' : 'Off'}</span>
      </span>
      {saving && <LoaderCircle className="spin" size={14} role="img" aria-label="Saving" />}
    </div>
  );
}
