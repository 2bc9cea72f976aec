import type { SecretBox } from '../secrets/secret-box.ts';
import type { SqliteDatabase } from './database.ts';

/** The field that holds a Discord webhook address in the records kept as JSON (at any depth). */
const ADDRESS_FIELD = 'webhookUrl';
/** Sealed texts start so (see `SecretBox.seal`); an address never does. */
const SEALED = 'v1.';

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);

/**
 * Discord webhook addresses are secrets (anyone holding one can post as the channel), so the database keeps them
 * sealed with the service's key, as it keeps Nitrado tokens and webhook signing secrets. The records in memory and in
 * every answer hold them in the clear; only what is written is sealed, and what is read is opened.
 */
export class AddressSealer {
  constructor(private readonly box: SecretBox) {}

  /** One address sealed; null and '' stay as they are, as does an address sealed already. */
  sealOne(address: string | null): string | null {
    return address === null || address === '' || address.startsWith(SEALED) ? address : this.box.seal(address);
  }

  /** One address opened; one sealed with another key reads as none. Clear ones (from before) are answered as they are. */
  openOne(text: string | null): string | null {
    return text === null || !text.startsWith(SEALED) ? text : this.box.open(text);
  }

  /** A copy of the record with every address in it sealed. */
  seal<T>(record: T): T {
    return this.map(record, (text) => this.sealOne(text));
  }

  /** A copy of the record with every address in it opened. */
  open<T>(record: T): T {
    return this.map(record, (text) => this.openOne(text));
  }

  private map<T>(value: T, change: (text: string) => string | null): T {
    if (Array.isArray(value)) return value.map((item: unknown) => this.map(item, change)) as T;
    if (!isRecord(value)) return value;
    const result: Record<string, unknown> = {};
    for (const [key, field] of Object.entries(value)) {
      result[key] = key === ADDRESS_FIELD && typeof field === 'string' ? change(field) : this.map(field, change);
    }
    return result as T;
  }
}

/** The tables whose JSON records may hold webhook addresses, with their keys. */
const RECORD_TABLES = [
  { table: 'hunts', key: ['id'] },
  { table: 'giveaways', key: ['id'] },
  { table: 'boosts', key: ['id'] },
  { table: 'economy_settings', key: ['account_id'] },
  { table: 'community_settings', key: ['account_id', 'kind'] },
] as const;

/**
 * Seals the addresses a database still holds in the clear (written before they were sealed). Runs at every open; a
 * database with nothing left in the clear is only read. Answers how many rows were sealed.
 */
export function sealClearAddresses(db: SqliteDatabase, sealer: AddressSealer): number {
  let sealed = 0;
  const run = db.transaction(() => {
    for (const { table, key } of RECORD_TABLES) {
      const where = key.map((column) => `${column} = ?`).join(' AND ');
      const update = db.prepare(`UPDATE ${table} SET record = ? WHERE ${where}`);
      const rows = db.prepare(`SELECT ${key.join(', ')}, record FROM ${table} WHERE record LIKE '%"${ADDRESS_FIELD}":"http%'`).all() as Record<string, string>[];
      for (const row of rows) {
        let record: unknown;
        try {
          record = JSON.parse(row.record ?? '') as unknown;
        } catch {
          continue;
        }
        update.run(JSON.stringify(sealer.seal(record)), ...key.map((column) => row[column]));
        sealed += 1;
      }
    }
    const alerts = db.prepare("SELECT account_id, webhook_url FROM sign_in_alerts WHERE webhook_url LIKE 'http%'").all() as { account_id: string; webhook_url: string }[];
    const updateAlert = db.prepare('UPDATE sign_in_alerts SET webhook_url = ? WHERE account_id = ?');
    for (const alert of alerts) {
      updateAlert.run(sealer.sealOne(alert.webhook_url), alert.account_id);
      sealed += 1;
    }
  });
  run.immediate();
  return sealed;
}
