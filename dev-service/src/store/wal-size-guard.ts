import { stat } from 'node:fs/promises';

/** The write-ahead log may grow to this before it is emptied while nobody reads. */
export const WAL_RESET_BYTES = 1024 * 1024 * 1024;
const CHECK_EVERY_MS = 1_000;

/**
 * Keeps the write-ahead log from growing without end: once it is past its size, `reset` runs (the read pool holds
 * its reads back while the log is copied back into the file, see `emptyLog`). With reads and writes going on all the
 * time a passive checkpoint never finishes, and a log of gigabytes makes every read look through all of it.
 */
export class WalSizeGuard {
  private timer: NodeJS.Timeout | null = null;
  private running = false;

  constructor(
    private readonly walFile: string,
    private readonly limitBytes: number,
    private readonly reset: () => Promise<unknown>,
  ) {}

  start(): void {
    this.timer = setInterval(() => void this.check(), CHECK_EVERY_MS);
    this.timer.unref();
  }

  stop(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
  }

  private async check(): Promise<void> {
    if (this.running) return;
    this.running = true;
    try {
      const size = await stat(this.walFile).then((info) => info.size, () => 0);
      if (size > this.limitBytes) await this.reset();
    } finally {
      this.running = false;
    }
  }
}
