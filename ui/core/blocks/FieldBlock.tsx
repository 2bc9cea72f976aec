import { useId, type ReactNode } from 'react';

/** The layout of a form field for a group of controls: a label that names the group, the content, a hint. */
export function FieldBlock({ label, hint, children }: { label: ReactNode; hint?: ReactNode; children: ReactNode }) {
  const labelId = useId();
  return (
    <div className="form-field" role="group" aria-labelledby={labelId}>
      <span id={labelId} className="form-field-label">
        {label}
      </span>
      {children}
      {hint != null && hint !== '' && <div className="form-field-hint">{hint}</div>}
    </div>
  );
}
