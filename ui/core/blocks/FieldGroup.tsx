import type { ReactNode } from 'react';
import './field-group.css';

/** Related fields under a legend. */
export function FieldGroup({ title, children }: { title: ReactNode; children: ReactNode }) {
  return (
    <fieldset className="field-group">
      <legend className="field-group-title">{title}</legend>
      {children}
    </fieldset>
  );
}
