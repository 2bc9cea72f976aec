import { LoadedView } from '../../core/blocks/LoadedView.tsx';
import { TokenReveal } from '../../core/blocks/TokenReveal.tsx';
import { servicePath } from '../../core/service-path.ts';
import type { Loaded } from '../../core/use-service-data.ts';
import { accountTexts, newTokenFor } from './account-texts.ts';

/** One user of a customer account as the operators see it. */
export interface AccountUserEntry {
  readonly id: string;
  readonly username: string;
  readonly owner: boolean;
  readonly disabled: boolean;
}

export interface IssuedToken {
  readonly username: string;
  readonly token: string;
}

export const userTokenPath = (userId: string) => servicePath`/admin/users/${userId}/token`;
export const userPath = (userId: string) => servicePath`/admin/users/${userId}`;

/**
 * The account's users with a new token for each and off/on for all but the owner. A failed load shows its error with
 * "Try again" rather than an empty list.
 */
export function AccountUsers({
  users,
  issued,
  busy,
  onNewToken,
  onSwitch,
  onTokenDone,
}: {
  users: Loaded<readonly AccountUserEntry[]>;
  /** The token just made, shown once above the lines. */
  issued: IssuedToken | null;
  busy: boolean;
  onNewToken: (user: AccountUserEntry) => void;
  onSwitch: (user: AccountUserEntry) => void;
  onTokenDone: () => void;
}) {
  return (
    <div className="account-block">
      <h3 className="account-label">{accountTexts.users}</h3>
      {issued !== null && <TokenReveal label={newTokenFor(issued.username)} token={issued.token} onDone={onTokenDone} />}
      <LoadedView loaded={users} placeholder={null}>
        {(list) => (
          <ul className="account-users">
            {list.map((user) => (
              <li key={user.id} className="account-user">
                <span className="account-user-name">
                  <span className="mono text-12">{user.username}</span>{' '}
                  <span className="muted">
                    {user.owner ? accountTexts.owner : accountTexts.user}
                    {user.disabled ? accountTexts.off : ''}
                  </span>
                </span>
                <button type="button" className="button button-secondary button-small" disabled={busy} onClick={() => onNewToken(user)}>
                  {accountTexts.newToken}
                </button>
                {!user.owner && (
                  <button type="button" className="button button-secondary button-small" disabled={busy} onClick={() => onSwitch(user)}>
                    {user.disabled ? accountTexts.turnOn : accountTexts.turnOff}
                  </button>
                )}
              </li>
            ))}
          </ul>
        )}
      </LoadedView>
      <p className="account-note">{accountTexts.tokenNote}</p>
    </div>
  );
}
