import { useLayoutEffect, useState, type ReactNode } from 'react';
import { LiveContext, type LiveContextValue } from './live-context.ts';
import { LiveStore } from './live-store.ts';

/**
 * Offers `value` to the screens below through a store that never changes: screens hear of what they read through
 * their selectors, so a frame of bot changes does not draw a screen that reads only the server list.
 */
export function LiveValueProvider({ value, children }: { value: LiveContextValue; children: ReactNode }) {
  const [store] = useState(() => new LiveStore(value));
  useLayoutEffect(() => store.publish(value), [store, value]);
  return <LiveContext.Provider value={store}>{children}</LiveContext.Provider>;
}
