/** The write-ahead log may hold this much before it is emptied while nobody reads. */
export const WAL_RESET_BYTES = 1024 * 1024 * 1024;
/** Past this many times that size, the log is emptied even at the cost of a pause of the request thread. */
export const WAL_OVERDUE_FACTOR = 1.5;
/** Only a log file grown past this many times that size is cut back when the log starts afresh. */
export const WAL_CUT_FACTOR = 2;
const CHECK_EVERY_MS = 1_000;

/**
 * Keeps the write-ahead log from growing without end: once what it holds is past its size, `reset` runs (the read
 * pool holds its reads back while the log is copied back into the file, see `emptyLog`). With reads and writes going
 * on all the time a passive checkpoint never finishes, and a log of gigabytes makes every read look through all of
 * it. What the log holds is asked for, not its file's size: an emptied log starts again at the front of the same
 * file, which keeps its size (cutting a gigabyte off took a commit a quarter of a second).
 */
export class WalSizeGuard {
  private timer: NodeJS.Timeout | null = null;
  private running = false;

  constructor(
    private readonly usedBytes: () => number,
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
    if (this.running || this.usedBytes() <= this.limitBytes) return;
    this.running = true;
    try {
      await this.reset();
    } finally {
      this.running = false;
    }
  }
}
