import type { SavedState } from './saved-state.ts';
import { writeStateFile } from './state-file.ts';

/**
 * Keeps the state file up to date. After each request the service asks it to save; it writes only when the saved
 * part of the state differs from what the file already holds, so no route has to remember to call it.
 */
export class StateKeeper {
  private written: string;
  private lastFailure: string | null = null;

  constructor(
    private readonly file: string,
    private readonly capture: () => SavedState,
    private readonly report: (line: string) => void,
  ) {
    // Taken as written: the state at start came from the file, or is the demo data, which needs no file yet.
    this.written = this.render(capture());
  }

  /** Writes the file if the state changed. A failed write is reported (once until it works again) and retried next time. */
  saveIfChanged(): void {
    const content = this.render(this.capture());
    if (content === this.written) return;
    try {
      writeStateFile(this.file, content);
      this.written = content;
      this.lastFailure = null;
    } catch (error) {
      const message = `dev-service: could not save the state to ${this.file}: ${error instanceof Error ? error.message : String(error)}`;
      if (message !== this.lastFailure) this.report(message);
      this.lastFailure = message;
    }
  }

  private render(state: SavedState): string {
    return `${JSON.stringify(state, null, 2)}\n`;
  }
}
