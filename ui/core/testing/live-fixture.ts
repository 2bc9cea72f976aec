import type { LiveContextValue } from '../live-context.ts';
import type { InstanceMap } from '../live-types.ts';
import { instanceMap } from './fleet-fixtures.ts';

export interface LiveFixtureOptions extends Partial<Omit<LiveContextValue, 'live'>> {
  /** The live feed's bots; none unless given. */
  instances?: InstanceMap;
}

/** The live overview a screen reads: the feed open and ready, no bots or servers unless a test gives them. */
export function liveFixture({ instances = instanceMap(), ...fields }: LiveFixtureOptions = {}): LiveContextValue {
  return {
    live: { ready: true, connected: true, instances, lastError: null },
    bots: [],
    servers: [],
    stats: null,
    activity: [],
    loadError: null,
    refresh: () => Promise.resolve(),
    ...fields,
  };
}
