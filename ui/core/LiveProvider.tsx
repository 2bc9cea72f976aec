import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { LiveConnection } from './live-connection.ts';
import { LiveContext, type LiveOverview } from './live-context.ts';
import { LiveStore } from './live-store.ts';
import { instancesFromSnapshot } from './live-merge.ts';
import { decodeFrame, deltaChanges, initialLiveState, liveReducer, type LiveAction } from './live-state.ts';
import type { ActivityEvent, OverviewAnswer } from './overview-types.ts';
import { request } from './request.ts';
import { withQuery } from './service-path.ts';
import { useLoad } from './use-service-data.ts';
import { liveFeedAddress, serviceBaseUrl } from './service-address.ts';
import { hasAccount, type Session } from './session-record.ts';
import { forceSignOut } from './sign-out.ts';

export const overviewPollMs = 30_000;
export const settleDelayMs = 1_500;
/** The overview with the 60 newest activity events. */
export const overviewPath = withQuery('/account/overview', { limit: 60 });

const noActivity: ActivityEvent[] = [];
const noRecords: never[] = [];

/** The snapshot's instances, or null when it failed or cannot be read; a refused session signs out like any call. */
async function loadSnapshot(session: Session, signal: AbortSignal): Promise<ReturnType<typeof instancesFromSnapshot>> {
  try {
    return instancesFromSnapshot(await request(session, 'GET', '/snapshot', undefined, { signal }));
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
  const latest = useRef(session);
  useLayoutEffect(() => {
    latest.current = session;
  });

  // The overview: at once and every 30 s, the newest load winning; an operator has no account overview.
  const account = hasAccount(session);
  const overview = useLoad<OverviewAnswer>(
    account ? overviewPath : null,
    async (signal) => (await request<OverviewAnswer>(session, 'GET', overviewPath, undefined, { signal })) ?? {},
    { pollMs: overviewPollMs },
  );
  const { reload: refresh } = overview;
  const refreshRef = useRef(refresh);
  useLayoutEffect(() => {
    refreshRef.current = refresh;
  });

  // A new session record (sign-in, token refresh) loads at once.
  const loadedFor = useRef(session);
  useEffect(() => {
    if (loadedFor.current === session) return;
    loadedFor.current = session;
    void refresh();
  }, [session, refresh]);

  const { data, error } = overview;
  const shownOverview = useMemo<LiveOverview>(
    () => ({
      bots: account ? (data ? (data.bots ?? noRecords) : null) : noRecords,
      servers: account ? (data ? (data.servers ?? noRecords) : null) : noRecords,
      stats: data?.stats ?? null,
      activity: data?.activity ?? noActivity,
      loadError: error,
      refresh,
    }),
    [account, data, error, refresh],
  );
  const [store] = useState(() => new LiveStore({ ...shownOverview, live: initialLiveState }));
  // An overview load is drawn with the render that brought it; the live feed keeps its own pace.
  const published = useRef(shownOverview);
  useLayoutEffect(() => {
    if (published.current === shownOverview) return;
    published.current = shownOverview;
    store.publish({ ...shownOverview, live: store.current().live });
  }, [store, shownOverview]);
  useEffect(() => {
    store.start();
    return () => store.stop();
  }, [store]);

  // Settle: a burst of live changes causes one overview load, 1.5 s after the last change arrived. One timer runs
  // per burst; when it fires early because changes kept coming, it waits out the rest.
  const settleTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const lastChangeAt = useRef(0);
  // Live changes are merged as they arrive; the screens whose pick changed draw once per frame.
  const dispatch = useCallback(
    (action: LiveAction) => {
      const previous = store.current().live;
      const next = liveReducer(previous, action);
      if (next === previous) return;
      store.publishInFrame({ ...store.current(), live: next });
      // Only a change of the instances counts, not the "ready" message on its own.
      if (next.instances === previous.instances || !next.ready || !hasAccount(latest.current)) return;
      lastChangeAt.current = Date.now();
      if (settleTimer.current !== null) return;
      const settleIn = (ms: number) => {
        settleTimer.current = setTimeout(() => {
          const quietFor = Date.now() - lastChangeAt.current;
          if (quietFor < settleDelayMs) {
            settleIn(settleDelayMs - quietFor);
            return;
          }
          settleTimer.current = null;
          void refreshRef.current();
        }, ms);
      };
      settleIn(settleDelayMs);
    },
    [store],
  );

  // The feed follows the user and the service, not the token: a refreshed token is picked up on the next attempt.
  const username = session.me.user.username;
  useEffect(() => {
    let snapshot: AbortController | null = null;
    // Delta changes of this connection that arrived while its snapshot was on its way; null when none is awaited.
    let arrivedSince: unknown[] | null = null;
    const connection = new LiveConnection(liveFeedAddress(backend), () => latest.current.session, {
      opened() {
        dispatch({ type: 'opened' });
        // A snapshot of an earlier connection is stale: the newer open aborts it, and so does the stop.
        snapshot?.abort();
        const current = new AbortController();
        snapshot = current;
        const since: unknown[] = [];
        arrivedSince = since;
        void loadSnapshot(latest.current, current.signal).then((instances) => {
          if (current.signal.aborted) return;
          arrivedSince = null;
          if (instances) dispatch({ type: 'snapshot', instances, arrivedSince: since });
        });
      },
      message(text) {
        const message = decodeFrame(text);
        const changes = deltaChanges(message);
        if (arrivedSince && changes !== undefined) arrivedSince.push(changes);
        dispatch({ type: 'message', message });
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
      snapshot?.abort();
      connection.stop();
    };
  }, [username, backend, dispatch]);

  useEffect(
    () => () => {
      if (settleTimer.current !== null) clearTimeout(settleTimer.current);
    },
    [],
  );

  return <LiveContext.Provider value={store}>{children}</LiveContext.Provider>;
}
