import { LogOut } from 'lucide-react';
import { memo } from 'react';
import { useLive, type LiveContextValue } from '../live-context.ts';
import type { Session } from '../session-record.ts';
import { useSession } from '../session-context.ts';
import './frame-footer.css';

const feedConnected = (value: LiveContextValue) => value.live.connected;

/** Whether the live feed is connected, who is signed in, and the way out. */
export function FrameFooter() {
  const { session, logout } = useSession();
  const connected = useLive(feedConnected);
  if (!session) return null;
  return (
    <div className="frame-footer">
      <div className={connected ? 'live-line' : 'live-line live-line-waiting'}>
        <span className="live-dot" aria-hidden="true" />
        {connected ? 'Live' : 'Reconnecting to the server…'}
      </div>
      <FrameUser me={session.me} logout={logout} />
    </div>
  );
}

/** Memoised: the footer redraws when the feed connects or drops, the user only with a new session. */
const FrameUser = memo(function FrameUser({ me, logout }: { me: Session['me']; logout: () => void }) {
  const { user, account } = me;
  const accountLine = account ? account.name : user.admin ? 'Platform admin' : 'No account';
  return (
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
  );
});
