import { flushSync } from 'react-dom';
import type { LiveContextValue } from './live-context.ts';

interface Watch {
  readonly listener: () => void;
  /** The reader's pick of the current value. */
  readonly read: () => unknown;
  /** The pick the reader last heard of. */
  seen: unknown;
}

/**
 * Holds the live data and tells its readers when it changes. Readers subscribe with a selector (`useLive`), so a
 * change reaches only those whose pick changed. A live change is taken at once, and the readers whose pick it
 * changed draw together in the next animation frame; a change that no reader's pick notices asks for no frame at
 * all, so a busy feed costs a screen that shows no bot only the merging. Followers that draw nothing hear of every
 * value at once.
 */
export class LiveStore {
  private readonly watches = new Set<Watch>();
  private readonly due = new Set<Watch>();
  private readonly followers = new Set<(value: LiveContextValue) => void>();
  private frame: number | null = null;
  private running = true;

  constructor(private value: LiveContextValue) {}

  readonly current = (): LiveContextValue => this.value;

  /** Hears of changes that change `read`'s answer, compared by identity (a `picker` keeps equal picks). */
  watch(listener: () => void, read: () => unknown): () => void {
    const entry: Watch = { listener, read, seen: read() };
    this.watches.add(entry);
    return () => {
      this.watches.delete(entry);
      this.due.delete(entry);
    };
  }

  /** Calls `follower` with each new value as it is taken, drawn or not; for work that draws nothing. */
  follow(follower: (value: LiveContextValue) => void): () => void {
    this.followers.add(follower);
    return () => this.followers.delete(follower);
  }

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

  /** Takes `next` and tells its readers at once (a change React is drawing already, such as an overview load). */
  publish(next: LiveContextValue): void {
    if (next === this.value) return;
    this.take(next);
    this.tellDue();
  }

  /** Takes `next` at once; the readers whose pick changed hear of it in the next animation frame, all together. */
  publishInFrame(next: LiveContextValue): void {
    if (next === this.value) return;
    this.take(next);
    this.askForFrame();
  }

  /** Holds back drawing (the provider is gone); what was taken meanwhile is drawn after `start`. */
  stop(): void {
    this.running = false;
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    this.frame = null;
  }

  start(): void {
    this.running = true;
    this.askForFrame();
  }

  private take(next: LiveContextValue): void {
    this.value = next;
    for (const watch of this.watches) {
      if (this.due.has(watch)) continue;
      const picked = watch.read();
      if (Object.is(picked, watch.seen)) continue;
      watch.seen = picked;
      this.due.add(watch);
    }
    for (const follower of [...this.followers]) follower(next);
  }

  private askForFrame(): void {
    if (!this.running || this.frame !== null || this.due.size === 0) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = null;
      // Drawn now, inside this frame, rather than in a task after it.
      flushSync(() => this.tellDue());
    });
  }

  private tellDue(): void {
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    this.frame = null;
    const due = [...this.due];
    this.due.clear();
    for (const watch of due) {
      // What the reader draws now is what it has seen.
      watch.seen = watch.read();
      watch.listener();
    }
  }
}
