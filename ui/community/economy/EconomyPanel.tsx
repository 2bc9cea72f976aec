import { useId, type ReactNode } from 'react';
import { CheckBox } from '../settings-kit/CheckBox.tsx';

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
      <CheckBox label={label} checked={checked} disabled={disabled} onChange={onChange} />
      {children != null && <div className={checked ? 'economy-check-body' : 'economy-check-body economy-dimmed'}>{children}</div>}
    </div>
  );
}
