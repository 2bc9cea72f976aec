import { useId, useState } from 'react';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { withQuery } from '../../core/service-path.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { AuditTable } from '../../shared/history/AuditTable.tsx';
import { SignInTable } from '../../shared/history/SignInTable.tsx';
import type { ChangeRecord, SignInRecord } from '../../shared/history/history-labels.ts';
import { useAccountsList } from '../accounts-list.ts';
import { operatorSignInTexts as texts, signInsStatus } from './sign-ins-texts.ts';
import './operator-sign-ins.css';

/** At most this many records of each kind; there is no paging. */
export const HISTORY_LIMIT = 500;

/** Sign-ins and changes across every customer account, filtered by account; nothing polls. */
export function OperatorSignInsScreen() {
  const accounts = useAccountsList();
  const [accountId, setAccountId] = useState('');
  const [refusedOnly, setRefusedOnly] = useState(false);
  const filterId = useId();
  const changesId = useId();
  // A new filter is a new path: the list clears (placeholder rows) and loads afresh.
  const signIns = useServiceData<SignInRecord[]>(
    withQuery('/admin/sign-ins', { limit: HISTORY_LIMIT, accountId, failed: refusedOnly ? 1 : undefined }),
  );
  const changes = useServiceData<ChangeRecord[]>(withQuery('/admin/audit', { limit: HISTORY_LIMIT, accountId }));

  // A failed load leaves an empty table under its error.
  const signInRecords = signIns.data ?? (signIns.error !== null ? [] : undefined);
  const changeRecords = changes.data ?? (changes.error !== null ? [] : undefined);
  const status = signInRecords === undefined ? texts.loading : signInsStatus(signInRecords);

  return (
    <>
      <PageHeader title={texts.title} status={status} />
      <div className="page-body operator-history">
        <div className="panel">
          <div className="operator-history-filters">
            <label className="operator-history-filter" htmlFor={filterId}>
              {texts.account}
            </label>
            <select id={filterId} className="select" value={accountId} onChange={(event) => setAccountId(event.target.value)}>
              <option value="">{texts.all}</option>
              {/* A failed account list leaves "All" alone. */}
              {(accounts.data ?? []).map((account) => (
                <option key={account.id} value={account.id}>
                  {account.name}
                </option>
              ))}
            </select>
            <label className="check">
              <input type="checkbox" checked={refusedOnly} onChange={(event) => setRefusedOnly(event.target.checked)} />
              <span>{texts.refusedOnly}</span>
            </label>
          </div>
          {signIns.error !== null && <ErrorBanner message={signIns.error} retry={signIns.retry} />}
          <SignInTable records={signInRecords} showAccount />
          {signInRecords !== undefined && signInRecords.length === 0 && <p className="operator-history-empty">{texts.nothingLogged}</p>}
        </div>
        <section className="operator-history-changes" aria-labelledby={changesId}>
          <div className="operator-history-heading">
            <h2 id={changesId} className="operator-history-title">
              {texts.changesHeading}
            </h2>
            <span className="operator-history-note">{texts.changesNote}</span>
          </div>
          <div className="panel">
            {/* A failed load says so, rather than reading as "no changes". */}
            {changes.error !== null && <ErrorBanner message={changes.error} retry={changes.retry} />}
            <AuditTable records={changeRecords} showAccount />
            {changes.data !== undefined && changes.data.length === 0 && <p className="operator-history-empty">{texts.noChanges}</p>}
          </div>
        </section>
      </div>
    </>
  );
}
