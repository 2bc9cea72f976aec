import { createContext, useContext } from 'react';
import type { LiveState } from './live-types.ts';
import type { ActivityEvent, BotRecord, FleetStats, ServerRecord } from './overview-types.ts';

export interface LiveContextValue {
  live: LiveState;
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

export const LiveContext = createContext<LiveContextValue | null>(null);

export function useLive(): LiveContextValue {
  const value = useContext(LiveContext);
  if (!value) throw new Error('useLive outside LiveProvider');
  return value;
}
