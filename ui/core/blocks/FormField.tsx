import type { ReactNode } from 'react';

/** A labelled control: a click on the label focuses the control; the hint stays out of the control's name. */
export function FormField({ label, hint, children }: { label: ReactNode; hint?: ReactNode; children: ReactNode }) {
  return (
    <div className="form-field">
      <label className="form-field-control">
        <span className="form-field-label">{label}</span>
        {children}
      </label>
      {hint != null && hint !== '' && <div className="form-field-hint">{hint}</div>}
    </div>
  );
}
