import type { ReactNode } from 'react';
import { LogsLink } from '../../core/blocks/LogsLink.tsx';
import { Section } from '../../core/blocks/Section.tsx';
import type { OpenRecord } from './use-open-record.ts';
import '../event-screens.css';

/** Under an event's editor: the line a run left (`status`), and, once the event exists, its recent runs. */
export function RecentRuns({ status, open, children }: {
  status: string | null;
  open: OpenRecord<{ name: string }>;
  /** The runs of the event with this id. */
  children: (id: string) => ReactNode;
}) {
  return (
    <>
      {status !== null && (
        <p className="events-status" role="status">
          {status}
        </p>
      )}
      {open.id !== null && (
        <Section title="Recent runs" action={<LogsLink filter={{ types: 'event', q: open.draft.name }} />}>
          {children(open.id)}
        </Section>
      )}
    </>
  );
}
