import { LoaderCircle } from 'lucide-react';
import { useState } from 'react';
import { FormField } from '../../core/blocks/FormField.tsx';
import { InlineConfirm } from '../../core/blocks/InlineConfirm.tsx';
import { SidePanel } from '../../core/blocks/SidePanel.tsx';
import { servicePath } from '../../core/service-path.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import type { AccountEntry } from '../accounts-list.ts';
import { digitsOnly, endOfDayIso, fieldNumber, localDateValue } from './account-rules.ts';
import { accountTexts, botsNow, extendLabel } from './account-texts.ts';
import { AccountUsers, userPath, userTokenPath, type AccountUserEntry, type IssuedToken } from './AccountUsers.tsx';
import { TimeLeftText } from './TimeLeftText.tsx';

const EXTEND_DAYS = [7, 30, 90] as const;

/**
 * One account: its plan end, profile, users and on/off. Built afresh for each account; every change reloads the
 * account list (`reload`), which redraws the time, state and foot from the new record. The profile fields keep what
 * was typed after a save; the date field follows the account's end.
 */
export function AccountPanel({ account, reload, onClose }: { account: AccountEntry; reload: () => Promise<void>; onClose: () => void }) {
  const action = useServiceAction(reload);
  const users = useServiceData<readonly AccountUserEntry[]>(servicePath`/admin/accounts/${account.id}/users`);
  const busy = action.running.size > 0;
  const path = servicePath`/admin/accounts/${account.id}`;
  const ignore = () => undefined;

  // The date field starts at the account's end and follows it whenever a reload brings another end.
  const [date, setDate] = useState({ end: account.expiresAt, value: localDateValue(account.expiresAt) });
  let dateValue = date.value;
  if (date.end !== account.expiresAt) {
    dateValue = localDateValue(account.expiresAt);
    setDate({ end: account.expiresAt, value: dateValue });
  }

  const [name, setName] = useState(account.name);
  const [plan, setPlan] = useState(account.plan);
  const [bots, setBots] = useState(String(account.maxInstances));
  const [extraUsers, setExtraUsers] = useState(String(account.maxUsers));
  const [issued, setIssued] = useState<IssuedToken | null>(null);

  const profileChanged =
    name !== account.name || plan !== account.plan || bots !== String(account.maxInstances) || extraUsers !== String(account.maxUsers);
  const sameEnd = dateValue === localDateValue(account.expiresAt);

  const extend = (days: number) => {
    action.run('extend', 'POST', servicePath`/admin/accounts/${account.id}/extend`, { days }).then(ignore, ignore);
  };
  const setEnd = (expiresAt: string | null) => {
    action.run('end', 'PATCH', path, { expiresAt }).then(ignore, ignore);
  };
  const saveProfile = () => {
    const body = { name: name.trim(), plan: plan.trim(), maxInstances: fieldNumber(bots), maxUsers: fieldNumber(extraUsers) };
    action.run('profile', 'PATCH', path, body).then(ignore, ignore);
  };
  const newToken = (user: AccountUserEntry) => {
    action.run<{ token: string }>('token', 'POST', userTokenPath(user.id)).then((answer) => {
      if (answer) setIssued({ username: user.username, token: answer.token });
    }, ignore);
  };
  const switchUser = (user: AccountUserEntry) => {
    action.run('user', 'PATCH', userPath(user.id), { disabled: !user.disabled }).then(() => users.reload(), ignore);
  };
  // The confirmation closes when the request settles, whether or not it succeeded.
  const switchAccount = (disabled: boolean) => action.run('switch', 'PATCH', path, { disabled }).then(ignore, ignore);

  return (
    <SidePanel title={account.name} onClose={onClose} error={action.error}>
      <div className="account-panel-body">
        <div className="account-block">
          <span className="account-label">{accountTexts.time}</span>
          <div className="account-time">
            <TimeLeftText account={account} />
          </div>
          {/* A plan with no end has nothing to lengthen (the service refuses it): an end date is set below instead. */}
          {account.expiresAt !== null && (
            <div className="account-buttons">
              {EXTEND_DAYS.map((days) => (
                <button key={days} type="button" className="button button-secondary button-small" disabled={busy} onClick={() => extend(days)}>
                  {extendLabel(days)}
                </button>
              ))}
            </div>
          )}
          <div className="account-end-row">
            <FormField label={accountTexts.endsOn}>
              <input
                className="text-field"
                type="date"
                value={dateValue}
                onChange={(event) => setDate({ end: account.expiresAt, value: event.target.value })}
              />
            </FormField>
            <button type="button" className="button button-secondary" disabled={busy || sameEnd} onClick={() => setEnd(endOfDayIso(dateValue))}>
              {accountTexts.set}
            </button>
            {account.expiresAt !== null && (
              <button type="button" className="button button-quiet" disabled={busy} onClick={() => setEnd(null)}>
                {accountTexts.noEnd}
              </button>
            )}
          </div>
        </div>

        <form
          className="account-block"
          onSubmit={(event) => {
            event.preventDefault();
            if (!busy && profileChanged && name.trim() !== '') saveProfile();
          }}
        >
          <FormField label={accountTexts.customerName}>
            <input className="text-field" autoComplete="off" maxLength={64} value={name} onChange={(event) => setName(event.target.value)} />
          </FormField>
          <div className="account-columns account-columns-3">
            <FormField label={accountTexts.plan}>
              <input className="text-field" autoComplete="off" maxLength={32} value={plan} onChange={(event) => setPlan(event.target.value)} />
            </FormField>
            <FormField label={accountTexts.botsInPlan}>
              <input className="text-field" inputMode="numeric" autoComplete="off" value={bots} onChange={(event) => setBots(digitsOnly(event.target.value))} />
            </FormField>
            <FormField label={accountTexts.extraUsers}>
              <input
                className="text-field"
                inputMode="numeric"
                autoComplete="off"
                value={extraUsers}
                onChange={(event) => setExtraUsers(digitsOnly(event.target.value))}
              />
            </FormField>
          </div>
          <p className="account-note">{botsNow(account.instancesUsed)}</p>
          <div className="account-buttons">
            <button
              type="submit"
              className="button button-primary"
              disabled={busy || !profileChanged || name.trim() === ''}
              aria-busy={action.running.has('profile') || undefined}
            >
              {action.running.has('profile') && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
              {accountTexts.saveChanges}
            </button>
          </div>
        </form>

        <AccountUsers users={users} issued={issued} busy={busy} onNewToken={newToken} onSwitch={switchUser} onTokenDone={() => setIssued(null)} />

        <div className="account-block account-foot">
          {account.disabled ? (
            <>
              <p className="account-line">{accountTexts.accountOff}</p>
              <div className="account-buttons">
                <button type="button" className="button button-secondary" disabled={busy} onClick={() => void switchAccount(false)}>
                  {accountTexts.turnOn}
                </button>
              </div>
            </>
          ) : (
            <>
              <p className="account-line">{accountTexts.turnOffNote}</p>
              <div className="account-buttons">
                <InlineConfirm
                  label={accountTexts.turnOff}
                  question={accountTexts.turnOffQuestion}
                  onConfirm={() => switchAccount(true)}
                  busy={busy}
                  trigger={(ask) => (
                    <button type="button" className="button button-secondary" disabled={busy} onClick={ask}>
                      {accountTexts.turnOffAsk}
                    </button>
                  )}
                />
              </div>
            </>
          )}
        </div>
      </div>
    </SidePanel>
  );
}
