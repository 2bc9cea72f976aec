import { useId, type ReactNode } from 'react';

/** A labelled group of `NavLink` entries. */
export function NavGroup({ label, children }: { label: string; children: ReactNode }) {
  const labelId = useId();
  return (
    <div className="nav-group" role="group" aria-labelledby={labelId}>
      <div id={labelId} className="nav-group-label">
        {label}
      </div>
      <ul className="nav-group-entries">{children}</ul>
    </div>
  );
}
