import { useId, type ReactNode } from 'react';
import { Switch } from '../../core/blocks/Switch.tsx';
import { economyTexts } from './economy-form.ts';

/** One panel of the screen: its title and description, an optional switch at the right, then its fields. */
export function EconomyPanel({
  title,
  label = title,
  description,
  aside,
  children,
}: {
  title: string;
  /** The panel's accessible name, when it differs from the title. */
  label?: string;
  description: ReactNode;
  aside?: ReactNode;
  children: ReactNode;
}) {
  const titleId = useId();
  return (
    <section className="panel economy-panel" aria-label={label === title ? undefined : label} aria-labelledby={label === title ? titleId : undefined}>
      <div className="economy-panel-header">
        <div className="economy-panel-text">
          <h2 id={titleId} className="economy-panel-title">
            {title}
          </h2>
          <p className="economy-panel-description">{description}</p>
        </div>
        {aside != null && <div className="economy-panel-aside">{aside}</div>}
      </div>
      <div className="economy-panel-body">{children}</div>
    </section>
  );
}

/** A switch with "On" or "Off" beside it. */
export function LabelledSwitch({ checked, label, disabled, onChange }: { checked: boolean; label: string; disabled: boolean; onChange: (next: boolean) => void }) {
  return (
    <span className="economy-switch">
      <Switch checked={checked} label={label} disabled={disabled} onChange={onChange} />
      <span className="economy-switch-text">{checked ? economyTexts.onText : economyTexts.offText}</span>
    </span>
  );
}

/** A check box with its label and, indented under it, the fields it turns on (dimmed while it is clear). */
export function CheckGroup({
  label,
  checked,
  disabled,
  onChange,
  children,
}: {
  label: ReactNode;
  checked: boolean;
  disabled: boolean;
  onChange: (next: boolean) => void;
  children?: ReactNode;
}) {
  return (
    <div className="economy-check-group">
      <label className="check">
        <input type="checkbox" checked={checked} disabled={disabled} onChange={(event) => onChange(event.target.checked)} />
        <span>{label}</span>
      </label>
      {children != null && <div className={checked ? 'economy-check-body' : 'economy-check-body economy-dimmed'}>{children}</div>}
    </div>
  );
}
