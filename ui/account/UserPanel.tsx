import { LoaderCircle } from 'lucide-react';
import { useState } from 'react';
import type { Access, PermissionKey } from '../core/access.ts';
import { InlineConfirm } from '../core/blocks/InlineConfirm.tsx';
import { LeaveQuestion } from '../core/blocks/LeaveQuestion.tsx';
import { SidePanel } from '../core/blocks/SidePanel.tsx';
import { TokenReveal } from '../core/blocks/TokenReveal.tsx';
import type { ServerRecord } from '../core/overview-types.ts';
import { servicePath } from '../core/service-path.ts';
import { mayBeStale } from '../core/record-version.ts';
import { useEditBase } from '../core/use-edit-base.ts';
import { useLeaveGuard } from '../core/use-leave-guard.ts';
import { useServiceAction } from '../core/use-service-action.ts';
import { PermissionPicker } from './PermissionPicker.tsx';
import { heldKeys, sameScope, sameSet, type AccountUser, type ServerScope } from './user-rules.ts';
import { newTokenLabel, removeQuestion, userTexts } from './user-texts.ts';

/**
 * One user's panel: what they can do and which servers, a new token (owner only), off and on, removal. Built afresh
 * for each user; the edited values are compared with the user as the list last answered.
 */
export function UserPanel({
  user,
  access,
  servers,
  reload,
  onClose,
}: {
  user: AccountUser;
  access: Access;
  servers: readonly ServerRecord[];
  reload: () => Promise<void>;
  onClose: () => void;
}) {
  const action = useServiceAction(reload);
  const [keys, setKeys] = useState<PermissionKey[]>(() => heldKeys(user.permissions));
  const [scope, setScope] = useState<ServerScope>(user.serverIds);
  const [token, setToken] = useState<string | null>(null);
  const busy = action.running.size > 0;
  const path = servicePath`/account/users/${user.id}`;

  const stored = heldKeys(user.permissions);
  const changed = !sameSet(keys, stored) || !sameScope(scope, user.serverIds);
  const edits = useEditBase(user.version, changed);
  const edit = (nextKeys: PermissionKey[], nextScope: ServerScope) => {
    setKeys(nextKeys);
    setScope(nextScope);
  };
  const ignore = () => undefined;
  // Going to another screen with unsaved keys or servers asks first.
  const leaving = useLeaveGuard(changed);

  const save = () => {
    const { version } = edits;
    // Refused as made from an older version: the reload brings the newer one, and the edits stay, flagged.
    action.run('save', 'PATCH', path, { permissions: keys, serverIds: scope }, { version }).then(ignore, (failure: unknown) => {
      if (mayBeStale(failure, version)) void reload();
    });
  };
  const newToken = () => {
    action.run<{ token: string }>('token', 'POST', servicePath`/account/users/${user.id}/token`).then((answer) => {
      if (answer) setToken(answer.token);
    }, ignore);
  };
  const switchOnOff = () => {
    action.run('switch', 'PATCH', path, { disabled: !user.disabled }).then(ignore, ignore);
  };
  // The panel closes only once the user is gone, so a refused removal keeps its error in view.
  const remove = () => action.run('remove', 'DELETE', path).then(onClose, ignore);

  return (
    <SidePanel title={<span className="mono">{user.username}</span>} onClose={onClose} error={action.error}>
      <div className="user-panel-body">
        {leaving.destination !== null && <LeaveQuestion onStay={leaving.stay} onLeave={leaving.leave} />}
        <PermissionPicker
          keys={keys}
          scope={scope}
          onChange={edit}
          mayGrant={(key) => access.mayGrant(key)}
          everyServer={access.everyServer}
          servers={servers}
        />
        {edits.changedElsewhere && (
          <p className="tinted tinted-warn" role="status">
            {userTexts.changedElsewhere}
          </p>
        )}
        <div className="user-panel-buttons">
          <button type="button" className="button button-primary" disabled={busy || !changed} aria-busy={action.running.has('save') || undefined} onClick={save}>
            {action.running.has('save') && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
            {userTexts.saveChanges}
          </button>
          {changed && (
            <button type="button" className="button button-secondary" disabled={busy} onClick={() => edit(stored, user.serverIds)}>
              {userTexts.undo}
            </button>
          )}
        </div>
        {access.can('issueUserTokens') &&
          (token !== null ? (
            <TokenReveal label={newTokenLabel(user.username)} token={token} onDone={() => setToken(null)} />
          ) : (
            <div className="user-panel-row">
              <p className="user-panel-line">{userTexts.tokenLine}</p>
              <button type="button" className="button button-secondary" disabled={busy} onClick={newToken}>
                {userTexts.newToken}
              </button>
            </div>
          ))}
        <div className="user-panel-row">
          <p className="user-panel-line">{user.disabled ? userTexts.turnedOff : userTexts.turnOffNote}</p>
          <button type="button" className="button button-secondary" disabled={busy} onClick={switchOnOff}>
            {user.disabled ? userTexts.turnOn : userTexts.turnOff}
          </button>
        </div>
        <div className="user-panel-row">
          <p className="user-panel-line">{userTexts.removeNote}</p>
          <InlineConfirm
            label={userTexts.remove}
            question={removeQuestion(user.username)}
            onConfirm={remove}
            busy={busy}
            trigger={(ask) => (
              <button type="button" className="button button-secondary" disabled={busy} onClick={ask}>
                {userTexts.remove}…
              </button>
            )}
          />
        </div>
      </div>
    </SidePanel>
  );
}
