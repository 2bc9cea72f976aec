import { AsyncLocalStorage } from 'node:async_hooks';

/** How long a hold waits for the changes under way to end before it gives up. */
export const SETTLE_MS = 25;

/** The gate of the change whose code runs now, if any. */
const changeOf = new AsyncLocalStorage<WriteGate>();

/**
 * A wait inside a change that commits nothing (its body arriving, a refusal's pause, the rest between two steps of a
 * wipe): the change is not under way meanwhile, and goes on only outside a hold. Outside a change, just the wait.
 */
export function asideOfChanges<T>(wait: Promise<T>): Promise<T> {
  const gate = changeOf.getStore();
  return gate ? gate.aside(wait) : wait;
}

/**
 * Lets changes wait, without holding the request thread, while something needs the database to stay as it is (the
 * write-ahead log's last copy and sync, see `emptyLog`). Reads go on meanwhile. A hold starts once no change is under
 * way, or gives up.
 */
export class WriteGate {
  private underWay = 0;
  private closed: Promise<void> | null = null;

  constructor(private readonly settleMs = SETTLE_MS) {}

  /** Runs a change: it waits while a hold lasts, and counts as under way until it ends. */
  async during<T>(change: () => Promise<T>): Promise<T> {
    await this.enter();
    try {
      return await changeOf.run(this, change);
    } finally {
      this.underWay -= 1;
    }
  }

  /** See `asideOfChanges`. */
  async aside<T>(wait: Promise<T>): Promise<T> {
    this.underWay -= 1;
    try {
      return await wait;
    } finally {
      await this.enter();
    }
  }

  /**
   * Runs `work` while no change is under way and new ones wait; answers null when the changes under way did not end
   * within the settle time, so a caller tries again later.
   */
  async hold<T>(work: () => Promise<T>): Promise<T | null> {
    if (this.closed) return null;
    let open = (): void => undefined;
    this.closed = new Promise((resolve) => (open = resolve));
    try {
      const giveUpAt = performance.now() + this.settleMs;
      while (this.underWay > 0) {
        if (performance.now() >= giveUpAt) return null;
        await new Promise((resolve) => setTimeout(resolve, 1));
      }
      return await work();
    } finally {
      this.closed = null;
      open();
    }
  }

  private async enter(): Promise<void> {
    while (this.closed) await this.closed;
    this.underWay += 1;
  }
}
