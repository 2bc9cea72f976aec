import { useId, type ReactNode } from 'react';
import './labeled-row.css';

/** A row of controls behind a label in a fixed column. */
export function LabeledRow({ label, children }: { label: ReactNode; children: ReactNode }) {
  const labelId = useId();
  return (
    <div className="labeled-row" role="group" aria-labelledby={labelId}>
      <span id={labelId} className="labeled-row-label">
        {label}
      </span>
      <div className="labeled-row-controls">{children}</div>
    </div>
  );
}
