import { LogOut } from 'lucide-react';
import { useLive } from '../live-context.ts';
import { useSession } from '../session-context.ts';

/** Whether the live feed is connected, who is signed in, and the way out. */
export function FrameFooter() {
  const { session, logout } = useSession();
  const { live } = useLive();
  if (!session) return null;
  const { user, account } = session.me;
  const accountLine = account ? account.name : user.admin ? 'Platform admin' : 'No account';

  return (
    <div className="frame-footer">
      <div className={live.connected ? 'live-line' : 'live-line live-line-waiting'}>
        <span className="live-dot" aria-hidden="true" />
        {live.connected ? 'Live' : 'Reconnecting to the server…'}
      </div>
      <div className="frame-user">
        <div className="frame-user-text">
          <div className="frame-username" title={user.username}>
            {user.username}
          </div>
          <div className="frame-account" title={accountLine}>
            {accountLine}
          </div>
        </div>
        <button type="button" className="button button-quiet button-icon" aria-label="Sign out" title="Sign out" onClick={logout}>
          <LogOut size={16} aria-hidden="true" />
        </button>
      </div>
    </div>
  );
}
