import type BetterSqlite3 from 'better-sqlite3';
import type { SqliteDatabase } from './database.ts';
import { inSteps } from './steps.ts';
import type { HistoryHost } from './types.ts';

/** Pages of the index the first merge of a step writes: 1 to 4 ms of the request thread; later ones follow how long
 * it took (see `inSteps`), up to four times as many. */
const MERGE_STEPS = { batch: 8, most: 32 } as const;

/**
 * Merges the segments of the log's full-text index in small steps between requests. Every transaction that adds or
 * drops search rows makes a small segment. Left to itself, the index merges segments in the commit that makes one,
 * and a merge of big segments took 40 to 90 ms of the request thread under load, in a batch of 32 new rows; so its
 * own merging is off (`automerge` 0, set by a migration) and these steps do the work: each writes a few pages and
 * rests twice as long as it took, and steps go on while there is something to merge. Should the steps ever fall
 * behind, the index still merges a level that piles up (its crisis merge): a bound, not the rule.
 */
export class LogSearchMerges {
  private readonly merge: BetterSqlite3.Statement;
  private readonly totalChanges: BetterSqlite3.Statement;
  private running = false;

  constructor(
    private readonly db: SqliteDatabase,
    private readonly host: HistoryHost,
  ) {
    this.merge = db.prepare("INSERT INTO log_search (log_search, rank) VALUES ('merge', ?)");
    this.totalChanges = db.prepare('SELECT total_changes()').pluck();
  }

  /** Segments were added or rows dropped: merging goes on in steps from the next turn, until nothing is left. */
  request(): void {
    if (this.running) return;
    this.running = true;
    setImmediate(() => {
      inSteps((fn) => this.host.transaction(fn), (pages) => {
        const merged = this.db.open && this.mergeNow(pages);
        return { counted: merged ? 1 : 0, done: !merged };
      }, MERGE_STEPS)
        // A failing database shows in the writes; the next segment asks again.
        .catch(() => undefined)
        .finally(() => {
          this.running = false;
        });
    });
  }

  /** Whether steps are under way. */
  get busy(): boolean {
    return this.running;
  }

  /** Merges up to `pages` pages; answers whether there was anything to merge (the index tells by changing two rows
   * or more). */
  private mergeNow(pages: number): boolean {
    const before = this.totalChanges.get() as number;
    this.merge.run(pages);
    return (this.totalChanges.get() as number) - before >= 2;
  }
}
