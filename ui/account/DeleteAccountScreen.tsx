import { LoaderCircle, TriangleAlert } from 'lucide-react';
import { useState } from 'react';
import { buildSettings } from '../build-settings.ts';
import { EmptyState } from '../core/blocks/EmptyState.tsx';
import { ErrorBanner } from '../core/blocks/ErrorBanner.tsx';
import { PageHeader } from '../core/blocks/PageHeader.tsx';
import { useSession } from '../core/session-context.ts';
import { useAccess } from '../core/use-access.ts';
import { useServiceAction } from '../core/use-service-action.ts';
import { deleteTexts, deleteWarning, refundText } from './delete-account-texts.ts';
import './delete-account.css';

/** Delete account: the owner confirms with the current token and the word DELETE; everyone else sees why not. */
export function DeleteAccountScreen() {
  const access = useAccess();
  if (!access.can('deleteAccount')) {
    return (
      <>
        <PageHeader title={deleteTexts.title} />
        <div className="page-body">
          <EmptyState title={deleteTexts.ownerOnlyTitle} text={deleteTexts.ownerOnlyText} />
        </div>
      </>
    );
  }
  return <OwnerDeletion />;
}

function OwnerDeletion() {
  const { session, accountDeleted } = useSession();
  const action = useServiceAction();
  const [current, setCurrent] = useState('');
  const [confirm, setConfirm] = useState('');
  const busy = action.running.has('delete');
  const ready = !busy && current !== '' && confirm === 'DELETE';

  const submit = () => {
    // Sent exactly as typed: a token is never trimmed into another one.
    action.run('delete', 'POST', '/account/delete', { current, confirm }).then(
      () => accountDeleted(),
      // The error shows in the banner; both fields keep what was typed.
      () => undefined,
    );
  };

  return (
    <>
      <PageHeader title={deleteTexts.title} status={deleteTexts.status} />
      <div className="page-body">
        {action.error !== null && <ErrorBanner message={action.error} />}
        <form
          className="panel delete-account"
          onSubmit={(event) => {
            event.preventDefault();
            if (ready) submit();
          }}
        >
          <div className="tinted tinted-err delete-account-warning">
            <TriangleAlert className="tone-text-err delete-account-icon" size={16} aria-hidden="true" />
            <span>{deleteWarning(session?.me.account?.name)}</span>
          </div>
          <div>
            <h2 className="delete-account-heading">{deleteTexts.whatHappens}</h2>
            <ul className="delete-account-list">
              {deleteTexts.bullets.map((line) => (
                <li key={line}>{line}</li>
              ))}
            </ul>
          </div>
          <p className="delete-account-refund">{refundText(buildSettings.supportAddress)}</p>
          <label className="form-field-control">
            <span className="form-field-label">{deleteTexts.tokenLabel}</span>
            <input
              className="text-field mono delete-account-field"
              type="password"
              autoComplete="off"
              spellCheck={false}
              value={current}
              onChange={(event) => setCurrent(event.target.value)}
            />
          </label>
          <label className="form-field-control">
            <span className="form-field-label">{deleteTexts.confirmLabel}</span>
            <input
              className="text-field mono delete-account-field"
              autoComplete="off"
              spellCheck={false}
              value={confirm}
              onChange={(event) => setConfirm(event.target.value)}
            />
          </label>
          <button type="submit" className="button button-danger button-full" disabled={!ready} aria-busy={busy || undefined}>
            {busy && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
            {deleteTexts.button}
          </button>
        </form>
      </div>
    </>
  );
}
