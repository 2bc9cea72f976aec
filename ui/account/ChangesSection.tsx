import { ErrorBanner } from '../core/blocks/ErrorBanner.tsx';
import { LogsLink } from '../core/blocks/LogsLink.tsx';
import { Section } from '../core/blocks/Section.tsx';
import { withQuery } from '../core/service-path.ts';
import { useServiceData } from '../core/use-service-data.ts';
import { AuditTable } from '../shared/history/AuditTable.tsx';
import type { ChangeRecord } from '../shared/history/history-labels.ts';
import { signInTexts } from './sign-in-texts.ts';
import './account-history.css';

/** The owner's view of who changed users, tokens and Nitrado links. */
export function ChangesSection() {
  const changes = useServiceData<ChangeRecord[]>(withQuery('/account/audit', { limit: 25 }));
  // After a failure the table stays empty rather than loading forever.
  const records = changes.data ?? (changes.error !== null ? [] : undefined);
  return (
    <Section title={signInTexts.changesHeading} note={signInTexts.changesNote} action={<LogsLink filter={{ types: 'change' }} />}>
      {changes.error !== null && <ErrorBanner message={changes.error} retry={changes.retry} />}
      <AuditTable records={records} />
      {changes.data !== undefined && changes.data.length === 0 && <p className="history-empty">{signInTexts.noChanges}</p>}
    </Section>
  );
}
