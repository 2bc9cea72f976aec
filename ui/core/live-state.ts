import { mergeDelta } from './live-merge.ts';
import type { InstanceMap, LiveState } from './live-types.ts';
import { PersistentMap } from './persistent-map.ts';

export type LiveAction =
  | { type: 'opened' }
  | { type: 'failed' }
  | { type: 'closed' }
  /**
   * A snapshot answer, with the delta changes that arrived on the same connection while it was on its way: the
   * service may have made the snapshot before them, so they are applied again on top of it.
   */
  | { type: 'snapshot'; instances: InstanceMap; arrivedSince?: readonly unknown[] }
  | { type: 'message'; message: unknown };

export const initialLiveState: LiveState = {
  ready: false,
  connected: false,
  instances: PersistentMap.empty(),
  lastError: null,
};

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export function liveReducer(state: LiveState, action: LiveAction): LiveState {
  switch (action.type) {
    case 'opened':
      return { ...state, connected: true, lastError: null };
    case 'failed':
      return state.lastError === 'connection error' ? state : { ...state, lastError: 'connection error' };
    case 'closed':
      return state.connected ? { ...state, connected: false } : state;
    case 'snapshot': {
      // Deltas carry whole field values, so applying one the snapshot already holds changes nothing.
      const instances = (action.arrivedSince ?? []).reduce<InstanceMap>(mergeDelta, action.instances);
      return { ...state, instances, ready: true };
    }
    case 'message': {
      const message = action.message;
      if (!isRecord(message)) return state;
      if (message.t === 'ready') return state.ready ? state : { ...state, ready: true };
      if (message.t === 'delta') {
        const instances = mergeDelta(state.instances, message.instances);
        return instances === state.instances ? state : { ...state, instances };
      }
      return state;
    }
  }
}

/** The changes of a "delta" message, or undefined for any other message. */
export function deltaChanges(message: unknown): unknown {
  return isRecord(message) && message.t === 'delta' ? message.instances : undefined;
}

/** A text frame as a message, or undefined when it is not JSON. */
export function decodeFrame(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}
