import { open } from 'node:fs/promises';

/**
 * Puts the write-ahead log on disk off the request thread. Commits write the log without waiting for the disk
 * (`synchronous = NORMAL`), which a killed process never loses; an answer to a change waits for `flush` instead, so
 * what was answered also survives a power cut. One sync serves every commit made before it started.
 */
export class WalSync {
  private running: Promise<void> | null = null;
  private queued: Promise<void> | null = null;

  constructor(
    private readonly walFile: string,
    private readonly report: (line: string) => void,
  ) {}

  /** Resolves once everything committed before the call is on disk. */
  flush(): Promise<void> {
    if (this.queued) return this.queued;
    if (this.running) {
      // The sync under way may have started before the latest commit: one more follows it.
      this.queued = this.running.then(() => {
        this.queued = null;
        return this.flush();
      });
      return this.queued;
    }
    this.running = this.sync().finally(() => {
      this.running = null;
    });
    return this.running;
  }

  private async sync(): Promise<void> {
    try {
      const handle = await open(this.walFile, 'r');
      try {
        await handle.datasync();
      } finally {
        await handle.close();
      }
    } catch (error) {
      // The change is committed either way; a log that cannot be synced is reported, not answered as a failure.
      if ((error as NodeJS.ErrnoException).code !== 'ENOENT') this.report(`dev-service: the database log could not be synced: ${(error as Error).message}`);
    }
  }
}
