import type BetterSqlite3 from 'better-sqlite3';
import type { ActivityEvent } from './types.ts';
import type { SqliteDatabase } from './database.ts';

interface ActivityRow {
  id: string;
  bot_id: string;
  at: number;
  kind: string;
  detail: string;
  by: string;
}

function eventFrom(row: ActivityRow): ActivityEvent {
  return { id: row.id, botId: row.bot_id, at: row.at, kind: row.kind, detail: row.detail, by: row.by };
}

/**
 * A bot's whole event log for operators, page by page: it spans every account the bot belonged to (and the pool),
 * which the per-account lists in memory do not.
 */
export class AdminBotStore {
  private readonly statements: { seqOf: BetterSqlite3.Statement; page: BetterSqlite3.Statement };

  constructor(db: SqliteDatabase) {
    this.statements = {
      seqOf: db.prepare('SELECT seq FROM activity WHERE id = ? AND bot_id = ?'),
      page: db.prepare('SELECT * FROM activity WHERE bot_id = ? AND seq < ? ORDER BY seq DESC LIMIT ?'),
    };
  }

  /**
   * The bot's events, newest first, at most `limit`; with `before`, those older than that event. An unknown `before`
   * (an event that was dropped meanwhile) answers null, so the caller never shows the newest events again as older.
   */
  eventsOf(botId: string, limit: number, before: string | null): ActivityEvent[] | null {
    let below = Number.MAX_SAFE_INTEGER;
    if (before !== null) {
      const row = this.statements.seqOf.get(before, botId) as { seq: number } | undefined;
      if (!row) return null;
      below = row.seq;
    }
    return (this.statements.page.all(botId, below, limit) as ActivityRow[]).map(eventFrom);
  }
}
