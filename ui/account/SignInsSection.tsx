import { LoaderCircle } from 'lucide-react';
import { useState } from 'react';
import { ErrorBanner } from '../core/blocks/ErrorBanner.tsx';
import { LogsLink } from '../core/blocks/LogsLink.tsx';
import { Section } from '../core/blocks/Section.tsx';
import { mayBeStale } from '../core/record-version.ts';
import { withQuery } from '../core/service-path.ts';
import { useServiceAction } from '../core/use-service-action.ts';
import { useServiceData } from '../core/use-service-data.ts';
import { DiscordWebhookField } from '../shared/event-kit/DiscordWebhookField.tsx';
import { isDiscordWebhook } from '../shared/event-kit/discord-webhook.ts';
import { SignInTable } from '../shared/history/SignInTable.tsx';
import type { SignInRecord } from '../shared/history/history-labels.ts';
import { signInsNote, signInTexts } from './sign-in-texts.ts';
import './account-history.css';

interface AlertSetting {
  webhookUrl: string | null;
  /** Named by a save, so it never undoes an alert someone else saved meanwhile unseen. */
  version?: number;
}

/** A blank field stands for no alert. */
function trimmedOrNull(value: string | null): string | null {
  const trimmed = (value ?? '').trim();
  return trimmed === '' ? null : trimmed;
}

/** The account's latest sign-ins and, for the owner, the Discord alert on sign-ins from new devices. */
export function SignInsSection({ owner }: { owner: boolean }) {
  const signIns = useServiceData<SignInRecord[]>(withQuery('/account/sign-ins', { limit: 25 }));
  // The alert is asked for only once the sign-ins have loaded.
  const alert = useServiceData<AlertSetting>(owner && signIns.data !== undefined ? '/account/sign-in-alerts' : null);
  const save = useServiceAction();
  const [refusedOnly, setRefusedOnly] = useState(false);
  // Undefined: follows what the service holds.
  const [savedHere, setSavedHere] = useState<AlertSetting | undefined>(undefined);
  const [edited, setEdited] = useState<string | null | undefined>(undefined);

  const records = signIns.data;
  const newDevices = records?.filter((record) => record.newDevice).length ?? 0;
  const shown = refusedOnly ? records?.filter((record) => !record.ok) : records;
  const saved = savedHere !== undefined ? savedHere.webhookUrl : (alert.data?.webhookUrl ?? null);
  const version = savedHere !== undefined ? savedHere.version : alert.data?.version;
  const editedValue = edited !== undefined ? edited : saved;
  const wanted = trimmedOrNull(editedValue);
  const saving = save.running.has('alert');
  // An address that is no Discord webhook is not offered for saving (the service refuses it as well).
  const savable = wanted === null || isDiscordWebhook(wanted);
  const failure = signIns.error ?? alert.error ?? save.error;

  const sendSave = () => {
    save.run<AlertSetting>('alert', 'PUT', '/account/sign-in-alerts', { webhookUrl: wanted }, { version }).then(
      (answer) => {
        const value = answer?.webhookUrl ?? null;
        setSavedHere({ webhookUrl: value, version: answer?.version });
        setEdited(value);
      },
      // The failure shows in the strip; the edited value stays. Refused as made from an older version: the alert
      // saved meanwhile is loaded, so saving again puts this one over it knowingly.
      (failure: unknown) => {
        if (!mayBeStale(failure, version)) return;
        setSavedHere(undefined);
        void alert.reload();
      },
    );
  };

  return (
    <Section
      title={signInTexts.heading}
      note={signInsNote(owner, newDevices)}
      action={
        <div className="history-actions">
          {owner && <LogsLink filter={{ types: 'signin' }} />}
          <label className="check">
            <input type="checkbox" checked={refusedOnly} onChange={(event) => setRefusedOnly(event.target.checked)} />
            <span>{signInTexts.refusedOnly}</span>
          </label>
        </div>
      }
    >
      {failure !== null && (
        <ErrorBanner message={failure} retry={signIns.error !== null ? signIns.retry : alert.error !== null ? alert.retry : undefined} />
      )}
      {owner && alert.data !== undefined && alert.error === null && (
        <div className="panel history-alert">
          <h3 className="history-alert-title">{signInTexts.alertTitle}</h3>
          <p className="history-alert-note">{signInTexts.alertNote}</p>
          <DiscordWebhookField
            value={editedValue}
            onChange={setEdited}
            kind="signin"
            endpoint="/account/sign-in-alerts/test"
            emptyHint={signInTexts.alertEmptyHint}
          />
          {wanted !== saved && (
            <div className="history-alert-buttons">
              <button type="button" className="button button-primary" disabled={saving || !savable} aria-busy={saving || undefined} onClick={sendSave}>
                {saving && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
                {wanted === null ? signInTexts.turnOff : signInTexts.save}
              </button>
              <button type="button" className="button button-secondary" disabled={saving} onClick={() => setEdited(saved)}>
                {signInTexts.undo}
              </button>
            </div>
          )}
        </div>
      )}
      <SignInTable records={shown} />
      {shown !== undefined && shown.length === 0 && (
        <p className="history-empty">{refusedOnly ? signInTexts.noRefused : signInTexts.none}</p>
      )}
    </Section>
  );
}
