import { LogOut } from 'lucide-react';
import { useMemo } from 'react';
import { useLive } from './live-context.ts';
import type { InstanceView } from './live-types.ts';
import { useSession } from './session-context.ts';

// A plain signed-in page until the application frame takes over: who is signed in, whether the live feed is
// connected, and the live instances with their states.

function shortId(id: string): string {
  return id.slice(-6);
}

function byId(a: InstanceView, b: InstanceView): number {
  return a.instanceId < b.instanceId ? -1 : a.instanceId > b.instanceId ? 1 : 0;
}

export function SignedInHome() {
  const { session, logout } = useSession();
  const { live, servers, loadError } = useLive();
  const instances = useMemo(() => Array.from(live.instances.values()).sort(byId), [live.instances]);
  const serverNames = useMemo(() => new Map((servers ?? []).map((server) => [server.id, server.name])), [servers]);
  if (!session) return null;
  const { user, account } = session.me;

  return (
    <div className="home">
      <header className="home-header">
        <div className="home-product">Fenwarden</div>
        <div className="home-user">
          <div className="home-username">{user.username}</div>
          <div className="home-account" title={account?.name}>
            {account ? account.name : user.admin ? 'Platform admin' : 'No account'}
          </div>
        </div>
        <button type="button" className="button button-quiet button-icon" title="Sign out" aria-label="Sign out" onClick={logout}>
          <LogOut size={16} aria-hidden="true" />
        </button>
      </header>
      <main className="home-content">
        <p className={live.connected ? 'live-line' : 'live-line live-line-waiting'}>
          <span className="live-dot" aria-hidden="true" />
          {live.connected ? 'Live' : 'Reconnecting to the server…'}
        </p>
        {loadError && (
          <div role="alert" className="tinted tinted-err">
            {loadError}
          </div>
        )}
        <section className="panel" aria-label="Live bots">
          {!live.ready ? (
            <p className="empty-note">Loading the live state…</p>
          ) : instances.length === 0 ? (
            <div className="empty-state">
              <div className="empty-state-title">No bots yet</div>
              <div className="empty-state-text">Bots show here as soon as the service reports them.</div>
            </div>
          ) : (
            <table className="table">
              <thead>
                <tr>
                  <th scope="col">Bot</th>
                  <th scope="col">State</th>
                  <th scope="col">PC</th>
                  <th scope="col">Server</th>
                </tr>
              </thead>
              <tbody>
                {instances.map((view) => (
                  <tr key={view.instanceId}>
                    <td>
                      Bot <span className="mono">{shortId(view.instanceId)}</span>
                    </td>
                    <td>{view.sections.instance.state ?? '—'}</td>
                    <td>{view.online ? 'online' : 'offline'}</td>
                    <td>{view.serverId === null ? 'Unassigned' : (serverNames.get(view.serverId) ?? view.serverId)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
        </section>
      </main>
    </div>
  );
}
