import type BetterSqlite3 from 'better-sqlite3';
import type { HistoryHost, Millis } from './types.ts';
import type { SqliteDatabase } from './database.ts';
import type { LogStore } from './logs.ts';
import type { AddressSealer } from './sealed-addresses.ts';

/** One change to an account (or to no account: an operator's change to the platform). */
export interface AuditRecord {
  readonly id: string;
  readonly accountId: string | null;
  readonly at: Millis;
  readonly by: string;
  readonly action: string;
  readonly detail: string;
}

/** Changes are kept for a year. */
export const AUDIT_KEPT_MS = 365 * 24 * 3_600_000;

export type { HistoryHost };

interface AuditRow {
  id: string;
  account_id: string | null;
  at: number;
  by: string;
  action: string;
  detail: string;
}

function auditFrom(row: AuditRow): AuditRecord {
  return { id: row.id, accountId: row.account_id, at: row.at, by: row.by, action: row.action, detail: row.detail };
}

/**
 * The account history that is read page by page instead of held in memory: changes and the sign-in alert. Every
 * query runs on an index; every write joins the main store's transaction.
 */
export class HistoryStore {
  private readonly statements: {
    addAudit: BetterSqlite3.Statement;
    pruneAudit: BetterSqlite3.Statement;
    auditOf: BetterSqlite3.Statement;
    alertOf: BetterSqlite3.Statement;
    saveAlert: BetterSqlite3.Statement;
  };

  constructor(
    db: SqliteDatabase,
    private readonly host: HistoryHost,
    private readonly logs: LogStore,
    /** The sign-in alert's webhook address is kept sealed. */
    private readonly addresses: AddressSealer,
  ) {
    this.statements = {
      addAudit: db.prepare(`INSERT INTO audit (id, account_id, at, by, action, detail)
        VALUES (@id, @accountId, @at, @by, @action, @detail)`),
      pruneAudit: db.prepare('DELETE FROM audit WHERE account_id IS ? AND at < ?'),
      auditOf: db.prepare('SELECT * FROM audit WHERE account_id IS ? ORDER BY seq DESC LIMIT ?'),
      alertOf: db.prepare('SELECT webhook_url FROM sign_in_alerts WHERE account_id = ?'),
      saveAlert: db.prepare(`INSERT INTO sign_in_alerts (account_id, webhook_url) VALUES (?, ?)
        ON CONFLICT (account_id) DO UPDATE SET webhook_url = excluded.webhook_url`),
    };
  }

  /** Records a change; changes of the account older than a year go. */
  addAudit(record: Omit<AuditRecord, 'id'>): AuditRecord {
    return this.host.transaction(() => {
      const stored: AuditRecord = { id: this.host.newId('aud'), ...record };
      this.statements.addAudit.run(stored);
      this.statements.pruneAudit.run(record.accountId, record.at - AUDIT_KEPT_MS);
      if (record.accountId !== null) {
        this.logs.add({
          accountId: record.accountId,
          type: 'change',
          at: record.at,
          serverId: '',
          by: record.by,
          data: { action: record.action, detail: record.detail },
        });
      }
      return stored;
    });
  }

  /** The account's latest changes, newest first. */
  auditOf(accountId: string | null, limit: number): AuditRecord[] {
    return (this.statements.auditOf.all(accountId, limit) as AuditRow[]).map(auditFrom);
  }

  /** The Discord webhook that hears of sign-ins from new devices, or null. */
  signInAlertOf(accountId: string): string | null {
    const row = this.statements.alertOf.get(accountId) as { webhook_url: string | null } | undefined;
    return this.addresses.openOne(row?.webhook_url ?? null);
  }

  saveSignInAlert(accountId: string, webhookUrl: string | null): void {
    this.host.transaction(() => this.statements.saveAlert.run(accountId, this.addresses.sealOne(webhookUrl)));
  }
}
