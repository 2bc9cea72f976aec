import { createContext, useCallback, useContext, useEffect, useMemo, useSyncExternalStore } from 'react';
import type { LiveState } from './live-types.ts';
import type { LiveStore } from './live-store.ts';
import type { ActivityEvent, BotRecord, FleetStats, ServerRecord } from './overview-types.ts';

/** What the overview poller offers; it changes only when an overview load ends. */
export interface LiveOverview {
  /** null until the overview has loaded. */
  bots: BotRecord[] | null;
  servers: ServerRecord[] | null;
  stats: FleetStats | null;
  /** Newest first, at most 60. */
  activity: ActivityEvent[];
  /** Text of the last failed overview load; null after a success. */
  loadError: string | null;
  /** Loads the overview now. */
  refresh: () => Promise<void>;
}

export interface LiveContextValue extends LiveOverview {
  /** The live feed; a new value with every change, drawn by its readers once per frame. */
  live: LiveState;
}

export const LiveContext = createContext<LiveStore | null>(null);

const whole = (value: LiveContextValue) => value;

function useLiveStore(): LiveStore {
  const store = useContext(LiveContext);
  if (!store) throw new Error('useLive outside LiveProvider');
  return store;
}

/**
 * What `select` picks from the live data. The screen renders again only when the pick changes (by `isEqual`), so a
 * screen that reads the server list is not drawn again for each live change of a bot. Without `select`, everything:
 * the screen renders with every change. Pass a selector that keeps its identity (module level or memoised).
 */
export function useLive(): LiveContextValue;
export function useLive<T>(select: (value: LiveContextValue) => T, isEqual?: (a: T, b: T) => boolean): T;
export function useLive<T>(
  select: (value: LiveContextValue) => T = whole as (value: LiveContextValue) => T,
  isEqual: (a: T, b: T) => boolean = Object.is,
): T {
  const store = useLiveStore();
  // The last pick is kept per selector, so an equal pick hands back the earlier value and React bails out.
  const selected = useMemo(() => store.picker(select, isEqual), [store, select, isEqual]);
  const subscribe = useCallback((listener: () => void) => store.watch(listener, selected), [store, selected]);
  return useSyncExternalStore(subscribe, selected);
}

/**
 * Calls `follow` with the live data now and with every change after, as the change arrives, without drawing the
 * caller again: for watchers that draw nothing. A new `follow` (keep its identity while nothing it uses changed) is
 * called at once with the current data.
 */
export function useLiveFollower(follow: (value: LiveContextValue) => void): void {
  const store = useLiveStore();
  useEffect(() => {
    follow(store.current());
    return store.follow(follow);
  }, [store, follow]);
}

const pickOverview = ({ bots, servers, stats, activity, loadError, refresh }: LiveContextValue): LiveOverview => ({
  bots,
  servers,
  stats,
  activity,
  loadError,
  refresh,
});

function sameOverview(a: LiveOverview, b: LiveOverview): boolean {
  return (
    a.bots === b.bots &&
    a.servers === b.servers &&
    a.stats === b.stats &&
    a.activity === b.activity &&
    a.loadError === b.loadError &&
    a.refresh === b.refresh
  );
}

/** The overview's records; the screen renders again only when an overview load changed them. */
export function useLiveOverview(): LiveOverview {
  return useLive(pickOverview, sameOverview);
}

const pickFeed = (value: LiveContextValue) => value.live;

/** The live feed's state; the screen renders again with every drawn frame that holds a change. */
export function useLiveFeed(): LiveState {
  return useLive(pickFeed);
}

