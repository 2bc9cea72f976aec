import type BetterSqlite3 from 'better-sqlite3';
import type { SqliteDatabase } from './database.ts';
import type { HistoryHost } from './types.ts';

/** Pages of the index one merge step writes: 1 to 4 ms of the request thread. */
export const MERGE_STEP_PAGES = 8;

/**
 * Merges the segments of the log's full-text index in small steps between requests. Every transaction that adds or
 * drops search rows makes a small segment. Left to itself, the index merges segments in the commit that makes one,
 * and a merge of big segments took 40 to 90 ms of the request thread under load, in a batch of 32 new rows; so its
 * own merging is off (`automerge` 0, set by a migration) and these steps do the work: each writes a few pages and
 * hands the thread back, and steps go on while there is something to merge. Should the steps ever fall behind, the
 * index still merges a level that piles up (its crisis merge): a bound, not the rule.
 */
export class LogSearchMerges {
  private readonly merge: BetterSqlite3.Statement;
  private readonly totalChanges: BetterSqlite3.Statement;
  private running = false;

  constructor(
    private readonly db: SqliteDatabase,
    private readonly host: HistoryHost,
    private readonly pagesPerStep = MERGE_STEP_PAGES,
  ) {
    this.merge = db.prepare("INSERT INTO log_search (log_search, rank) VALUES ('merge', ?)");
    this.totalChanges = db.prepare('SELECT total_changes()').pluck();
  }

  /** Segments were added or rows dropped: merging goes on in steps from the next turn, until nothing is left. */
  request(): void {
    if (this.running) return;
    this.running = true;
    setImmediate(() => this.step());
  }

  /** Whether steps are under way. */
  get busy(): boolean {
    return this.running;
  }

  /** One step, now; answers whether it merged anything (the index tells by changing two rows or more). */
  stepNow(): boolean {
    return this.host.transaction(() => {
      const before = this.totalChanges.get() as number;
      this.merge.run(this.pagesPerStep);
      return (this.totalChanges.get() as number) - before >= 2;
    });
  }

  private step(): void {
    let more = false;
    try {
      more = this.db.open && this.stepNow();
    } catch {
      // A failing database shows in the writes; the next segment asks again.
    }
    if (more) setImmediate(() => this.step());
    else this.running = false;
  }
}
