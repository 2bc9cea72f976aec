import type { ReactNode } from 'react';
import './page-header.css';

/** The top of a screen: title with an optional status line, actions at the right. */
export function PageHeader({ title, status, actions }: { title: ReactNode; status?: ReactNode; actions?: ReactNode }) {
  return (
    <header className="page-header">
      <div className="page-header-text">
        <h1 className="page-title">{title}</h1>
        {status != null && status !== '' && <p className="page-status">{status}</p>}
      </div>
      {actions != null && <div className="page-actions">{actions}</div>}
    </header>
  );
}
