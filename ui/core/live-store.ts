import type { LiveContextValue } from './live-context.ts';

/**
 * Holds the live data the provider last drew and tells its readers when it changes. Readers subscribe with a
 * selector (`useLive`), so a change reaches only those whose pick changed.
 */
export class LiveStore {
  private readonly listeners = new Set<() => void>();

  constructor(private value: LiveContextValue) {}

  readonly current = (): LiveContextValue => this.value;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /**
   * Reads `select`'s pick of the current value, worked out once per value; a pick equal to the last one (by
   * `isEqual`) comes back as the last one itself, so its readers see no change.
   */
  picker<T>(select: (value: LiveContextValue) => T, isEqual: (a: T, b: T) => boolean): () => T {
    let memo: { from: LiveContextValue; picked: T } | null = null;
    return () => {
      const value = this.value;
      if (memo?.from === value) return memo.picked;
      const picked = select(value);
      memo = { from: value, picked: memo && isEqual(memo.picked, picked) ? memo.picked : picked };
      return memo.picked;
    };
  }

  publish(next: LiveContextValue): void {
    if (next === this.value) return;
    this.value = next;
    for (const listener of [...this.listeners]) listener();
  }
}
