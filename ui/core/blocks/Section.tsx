import { useId, type ReactNode } from 'react';
import './section.css';

/** A titled block inside a panel; sections are divided by a line. */
export function Section({
  title,
  note,
  action,
  children,
}: {
  title: ReactNode;
  note?: ReactNode;
  action?: ReactNode;
  children?: ReactNode;
}) {
  const titleId = useId();
  return (
    <section className="section" aria-labelledby={titleId}>
      <div className="section-header">
        <h2 id={titleId} className="section-title">
          {title}
        </h2>
        {note != null && note !== '' && <span className="section-note">{note}</span>}
        {action != null && <div className="section-action">{action}</div>}
      </div>
      {children}
    </section>
  );
}
