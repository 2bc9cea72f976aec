import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { LiveConnection } from './live-connection.ts';
import { LiveContext, type LiveContextValue } from './live-context.ts';
import { instancesFromSnapshot } from './live-merge.ts';
import { decodeFrame, initialLiveState, liveReducer } from './live-state.ts';
import type { LiveState } from './live-types.ts';
import type { ActivityEvent, BotRecord, FleetStats, OverviewAnswer, ServerRecord } from './overview-types.ts';
import { request } from './request.ts';
import { useFrameBatchedReducer } from './use-frame-batched-reducer.ts';
import { liveFeedAddress, serviceBaseUrl } from './service-address.ts';
import { hasAccount, type Session } from './session-record.ts';
import { forceSignOut } from './sign-out.ts';

export const overviewPollMs = 30_000;
export const settleDelayMs = 1_500;
export const overviewPath = '/account/overview?limit=60';

interface Overview {
  bots: BotRecord[] | null;
  servers: ServerRecord[] | null;
  stats: FleetStats | null;
  activity: ActivityEvent[];
  loadError: string | null;
}

const initialOverview: Overview = { bots: null, servers: null, stats: null, activity: [], loadError: null };

async function loadSnapshot(backend: string, token: string): Promise<ReturnType<typeof instancesFromSnapshot>> {
  try {
    const response = await fetch(`${backend}/snapshot`, { headers: { authorization: `Bearer ${token}` } });
    if (!response.ok) return null;
    return instancesFromSnapshot(JSON.parse(await response.text()));
  } catch {
    // The feed stays usable without a snapshot; the next open asks again.
    return null;
  }
}

/**
 * Runs the live feed and the overview poller while a session exists, and offers their results to every screen.
 * Removing it (sign-out) closes the socket, cancels the timers and drops all data.
 */
export function LiveProvider({
  session,
  backend = serviceBaseUrl,
  children,
}: {
  session: Session;
  backend?: string;
  children: ReactNode;
}) {
  const [overview, setOverview] = useState<Overview>(initialOverview);
  const sessionRef = useRef(session);
  sessionRef.current = session;
  const mounted = useRef(true);
  const loadsStarted = useRef(0);
  const latestApplied = useRef(0);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const refresh = useCallback(async () => {
    const current = sessionRef.current;
    if (!hasAccount(current)) {
      // An operator has no account overview.
      setOverview((previous) => ({ ...previous, bots: [], servers: [] }));
      return;
    }
    const load = ++loadsStarted.current;
    // Loads may overlap; an answer older than one already shown is dropped.
    const apply = (change: (previous: Overview) => Overview) => {
      if (!mounted.current || load < latestApplied.current) return;
      latestApplied.current = load;
      setOverview(change);
    };
    try {
      const answer = await request<OverviewAnswer>(current, 'GET', overviewPath);
      apply(() => ({
        bots: answer?.bots ?? [],
        servers: answer?.servers ?? [],
        stats: answer?.stats ?? null,
        activity: answer?.activity ?? [],
        loadError: null,
      }));
    } catch (failure) {
      const text = failure instanceof Error ? failure.message : String(failure);
      apply((previous) => ({ ...previous, loadError: text }));
    }
  }, []);

  // Settle: a burst of live changes causes one overview load, 1.5 s after the last change arrived.
  const settleTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const settleAfter = (previous: LiveState, next: LiveState) => {
    // Only a change of the instances counts, not the "ready" message on its own.
    if (next.instances === previous.instances || !next.ready || !hasAccount(sessionRef.current)) return;
    if (settleTimer.current !== null) clearTimeout(settleTimer.current);
    settleTimer.current = setTimeout(() => {
      settleTimer.current = null;
      void refresh();
    }, settleDelayMs);
  };
  // Live changes are merged as they arrive and drawn once per frame.
  const [live, dispatch] = useFrameBatchedReducer(liveReducer, initialLiveState, settleAfter);

  // The feed follows the user and the service, not the token: a refreshed token is picked up on the next attempt.
  const username = session.me.user.username;
  useEffect(() => {
    let opens = 0;
    let stopped = false;
    const connection = new LiveConnection(liveFeedAddress(backend), () => sessionRef.current.session, {
      opened() {
        const open = ++opens;
        dispatch({ type: 'opened' });
        void loadSnapshot(backend, sessionRef.current.session).then((instances) => {
          // A snapshot of an earlier connection, or one arriving after the stop, is stale.
          if (instances && !stopped && open === opens) dispatch({ type: 'snapshot', instances });
        });
      },
      message(text) {
        dispatch({ type: 'message', message: decodeFrame(text) });
      },
      failed() {
        dispatch({ type: 'failed' });
      },
      closed() {
        dispatch({ type: 'closed' });
      },
      sessionEnded(reason) {
        forceSignOut(reason);
      },
    });
    connection.start();
    return () => {
      stopped = true;
      connection.stop();
    };
  }, [username, backend]);

  // Poll: at once and every 30 s; a new session record (sign-in, token refresh) restarts the cycle.
  useEffect(() => {
    void refresh();
    const timer = setInterval(() => void refresh(), overviewPollMs);
    return () => clearInterval(timer);
  }, [session, refresh]);

  useEffect(
    () => () => {
      if (settleTimer.current !== null) clearTimeout(settleTimer.current);
    },
    [],
  );

  const value = useMemo<LiveContextValue>(() => ({ live, ...overview, refresh }), [live, overview, refresh]);
  return <LiveContext.Provider value={value}>{children}</LiveContext.Provider>;
}
