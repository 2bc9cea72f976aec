import type { ReactNode } from 'react';
import './empty-state.css';

/** What a screen or list shows when there is nothing to show, or nothing the user may see. */
export function EmptyState({ title, text, action }: { title: ReactNode; text: ReactNode; action?: ReactNode }) {
  return (
    <div className="empty-state">
      <div className="empty-state-title">{title}</div>
      <div className="empty-state-text">{text}</div>
      {action != null && <div className="empty-state-action">{action}</div>}
    </div>
  );
}
