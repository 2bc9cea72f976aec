import { Switch } from '../../core/blocks/Switch.tsx';
import './settings-kit.css';

/** A switch with "On" or "Off" beside it. */
export function OnOffSwitch({ checked, label, disabled, onChange }: { checked: boolean; label: string; disabled: boolean; onChange: (next: boolean) => void }) {
  return (
    <span className="on-off-switch">
      <Switch checked={checked} label={label} disabled={disabled} onChange={onChange} />
      <span>{checked ? 'On' : 'Off'}</span>
    </span>
  );
}
