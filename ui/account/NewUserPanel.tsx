import { LoaderCircle } from 'lucide-react';
import { useState } from 'react';
import type { Access } from '../core/access.ts';
import { FormField } from '../core/blocks/FormField.tsx';
import { SidePanel } from '../core/blocks/SidePanel.tsx';
import { TokenReveal } from '../core/blocks/TokenReveal.tsx';
import type { ServerRecord } from '../core/overview-types.ts';
import { useServiceAction } from '../core/use-service-action.ts';
import { PermissionPicker } from './PermissionPicker.tsx';
import type { PermissionKey } from '../core/access.ts';
import { userTexts } from './user-texts.ts';
import type { ServerScope } from './user-rules.ts';

interface Added {
  readonly id: string;
  readonly username: string;
  readonly token: string;
}

interface AddAnswer {
  user: { id: string; username: string };
  token: string;
}

/** Adds a user; once added, shows the user name and the token once, then hands the new user's id back. */
export function NewUserPanel({
  access,
  servers,
  onClose,
  onAdded,
}: {
  access: Access;
  servers: readonly ServerRecord[];
  onClose: () => void;
  /** After "Done" or closing once the user is added: the list reloads and the new user is selected. */
  onAdded: (userId: string) => void;
}) {
  const action = useServiceAction();
  const [username, setUsername] = useState('');
  const [keys, setKeys] = useState<PermissionKey[]>([]);
  const [scope, setScope] = useState<ServerScope>(access.everyServer ? null : []);
  const [added, setAdded] = useState<Added | null>(null);
  const busy = action.running.has('add');
  const trimmed = username.trim();

  const add = () => {
    action.run<AddAnswer>('add', 'POST', '/account/users', { username: trimmed, permissions: keys, serverIds: scope }).then(
      (answer) => {
        if (answer) setAdded({ id: answer.user.id, username: answer.user.username, token: answer.token });
      },
      // The failure stands in the panel's strip; the fields keep their values.
      () => undefined,
    );
  };

  if (added !== null) {
    const finish = () => onAdded(added.id);
    return (
      <SidePanel title={userTexts.userAdded} onClose={finish}>
        <div className="user-panel-body">
          <p className="user-panel-line">{userTexts.sendThem}</p>
          <p className="user-panel-line">
            {userTexts.usernamePrefix}
            <span className="mono">{added.username}</span>
          </p>
          <TokenReveal label={userTexts.theirToken} token={added.token} onDone={finish} />
        </div>
      </SidePanel>
    );
  }

  return (
    <SidePanel title={userTexts.newUser} onClose={onClose} error={action.error}>
      <form
        className="user-panel-body"
        onSubmit={(event) => {
          event.preventDefault();
          if (!busy && trimmed.length >= 3) add();
        }}
      >
        <FormField label={userTexts.username} hint={userTexts.usernameHint}>
          <input
            className="text-field mono"
            // The panel opens for typing the name.
            autoFocus
            autoComplete="off"
            spellCheck={false}
            maxLength={32}
            value={username}
            onChange={(event) => setUsername(event.target.value.toLowerCase())}
          />
        </FormField>
        <PermissionPicker
          keys={keys}
          scope={scope}
          onChange={(nextKeys, nextScope) => {
            setKeys(nextKeys);
            setScope(nextScope);
          }}
          mayGrant={(key) => access.mayGrant(key)}
          everyServer={access.everyServer}
          servers={servers}
        />
        <button type="submit" className="button button-primary button-full" disabled={busy || trimmed.length < 3} aria-busy={busy || undefined}>
          {busy && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
          {userTexts.addUser}
        </button>
      </form>
    </SidePanel>
  );
}
