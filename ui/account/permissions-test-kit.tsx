import type { ReactNode } from 'react';
import { LiveContext, type LiveContextValue } from '../core/live-context.ts';
import type { ServerRecord } from '../core/overview-types.ts';
import type { Session } from '../core/session-record.ts';
import { instanceMap } from '../core/testing/fleet-fixtures.ts';
import { sessionFixture } from '../core/testing/session-fixture.ts';
import { withSession } from '../core/testing/session-wrapper.tsx';

export function liveWith(servers: ServerRecord[] | null): LiveContextValue {
  return {
    live: { ready: true, connected: true, instances: instanceMap(), lastError: null },
    bots: [],
    servers,
    stats: null,
    activity: [],
    loadError: null,
    refresh: () => Promise.resolve(),
  };
}

/** The session and the overview's servers around the App Permissions screen. */
export function permissionsWrapper(session: Session = sessionFixture(), servers: ServerRecord[] = []) {
  const SessionWrapper = withSession(session);
  const live = liveWith(servers);
  return function Wrapper({ children }: { children: ReactNode }) {
    return (
      <SessionWrapper>
        <LiveContext.Provider value={live}>{children}</LiveContext.Provider>
      </SessionWrapper>
    );
  };
}
