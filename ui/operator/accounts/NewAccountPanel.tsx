import { LoaderCircle } from 'lucide-react';
import { useState } from 'react';
import { FormField } from '../../core/blocks/FormField.tsx';
import { SidePanel } from '../../core/blocks/SidePanel.tsx';
import { TokenReveal } from '../../core/blocks/TokenReveal.tsx';
import { useServiceAction } from '../../core/use-service-action.ts';
import { ACCOUNTS_PATH, type AccountEntry } from '../accounts-list.ts';
import { digitsOnly, fieldNumber } from './account-rules.ts';
import { accountTexts } from './account-texts.ts';

interface MadeAnswer {
  account: AccountEntry;
  owner: string;
  token: string;
}

interface Made {
  readonly accountId: string;
  readonly owner: string;
  readonly token: string;
}

/** Makes a customer account; once made, shows the owner's name and first token once, then hands the account's id back. */
export function NewAccountPanel({
  onClose,
  onMade,
}: {
  onClose: () => void;
  /** After "Done" or closing once the account is made: the list reloads and the new account is selected. */
  onMade: (accountId: string) => void;
}) {
  const action = useServiceAction();
  const [name, setName] = useState('');
  const [owner, setOwner] = useState('');
  const [plan, setPlan] = useState('basic');
  const [days, setDays] = useState('30');
  const [bots, setBots] = useState('1');
  const [users, setUsers] = useState('3');
  const [made, setMade] = useState<Made | null>(null);
  const busy = action.running.has('make');
  const ready = !busy && name.trim() !== '' && owner.trim().length >= 3;

  const make = () => {
    const body = {
      name: name.trim(),
      owner: owner.trim(),
      plan: plan.trim() || 'basic',
      days: days === '' ? null : Number(days),
      maxInstances: fieldNumber(bots),
      maxUsers: fieldNumber(users),
    };
    action.run<MadeAnswer>('make', 'POST', ACCOUNTS_PATH, body).then(
      (answer) => {
        if (answer) setMade({ accountId: answer.account.id, owner: answer.owner, token: answer.token });
      },
      // The failure stands in the panel's strip; the fields keep their values.
      () => undefined,
    );
  };

  if (made !== null) {
    const finish = () => onMade(made.accountId);
    return (
      <SidePanel title={accountTexts.accountMade} onClose={finish}>
        <div className="account-panel-body">
          <p className="account-line">{accountTexts.sendOwner}</p>
          <p className="account-line">
            {accountTexts.usernamePrefix}
            <span className="mono">{made.owner}</span>
          </p>
          <TokenReveal label={accountTexts.theirToken} token={made.token} onDone={finish} />
        </div>
      </SidePanel>
    );
  }

  const numberField = (label: string, value: string, set: (value: string) => void, hint?: string) => (
    <FormField label={label} hint={hint}>
      <input className="text-field" inputMode="numeric" autoComplete="off" value={value} onChange={(event) => set(digitsOnly(event.target.value))} />
    </FormField>
  );

  return (
    <SidePanel title={accountTexts.newAccount} onClose={onClose} error={action.error}>
      <form
        className="account-panel-body"
        onSubmit={(event) => {
          event.preventDefault();
          if (ready) make();
        }}
      >
        <FormField label={accountTexts.customerName}>
          <input
            className="text-field"
            // The panel opens for typing the name.
            autoFocus
            autoComplete="off"
            maxLength={64}
            value={name}
            onChange={(event) => setName(event.target.value)}
          />
        </FormField>
        <FormField label={accountTexts.ownerUsername} hint={accountTexts.ownerHint}>
          <input
            className="text-field mono"
            autoComplete="off"
            spellCheck={false}
            maxLength={32}
            value={owner}
            onChange={(event) => setOwner(event.target.value.toLowerCase())}
          />
        </FormField>
        <div className="account-columns account-columns-2">
          <FormField label={accountTexts.plan}>
            <input className="text-field" autoComplete="off" maxLength={32} value={plan} onChange={(event) => setPlan(event.target.value)} />
          </FormField>
          {numberField(accountTexts.days, days, setDays, accountTexts.daysHint)}
          {numberField(accountTexts.botsInPlan, bots, setBots)}
          {numberField(accountTexts.extraUsers, users, setUsers)}
        </div>
        <button type="submit" className="button button-primary button-full" disabled={!ready} aria-busy={busy || undefined}>
          {busy && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
          {accountTexts.makeAccount}
        </button>
      </form>
    </SidePanel>
  );
}
