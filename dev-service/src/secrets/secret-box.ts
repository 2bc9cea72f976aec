import { createCipheriv, createDecipheriv, randomBytes } from 'node:crypto';
import { chmodSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { IN_MEMORY } from '../store/database.ts';

/** Environment variable that names the key: 32 bytes as 64 hex digits or base64. */
export const SECRET_KEY_ENV = 'QUILLON_SECRET_KEY';

const VERSION = 'v1';

/**
 * Encrypts secrets the service must use again later (Nitrado tokens, webhook signing secrets) with AES-256-GCM, so
 * the database alone never gives them away. Each sealed text carries its own random nonce and tag.
 */
export class SecretBox {
  private readonly key: Buffer;

  constructor(key: Buffer) {
    if (key.length !== 32) throw new Error('The secret key must be 32 bytes.');
    this.key = Buffer.from(key);
  }

  seal(plain: string): string {
    const iv = randomBytes(12);
    const cipher = createCipheriv('aes-256-gcm', this.key, iv);
    const body = Buffer.concat([cipher.update(plain, 'utf8'), cipher.final()]);
    return [VERSION, iv.toString('base64url'), cipher.getAuthTag().toString('base64url'), body.toString('base64url')].join('.');
  }

  /** The plain text, or null when the text was sealed with another key or changed. */
  open(sealed: string): string | null {
    const [version, iv, tag, body] = sealed.split('.');
    if (version !== VERSION || iv === undefined || tag === undefined || body === undefined) return null;
    try {
      const decipher = createDecipheriv('aes-256-gcm', this.key, Buffer.from(iv, 'base64url'));
      decipher.setAuthTag(Buffer.from(tag, 'base64url'));
      return Buffer.concat([decipher.update(Buffer.from(body, 'base64url')), decipher.final()]).toString('utf8');
    } catch {
      return null;
    }
  }
}

function parseKey(text: string): Buffer | null {
  const trimmed = text.trim();
  const key = /^[0-9a-f]{64}$/i.test(trimmed) ? Buffer.from(trimmed, 'hex') : Buffer.from(trimmed, 'base64');
  return key.length === 32 ? key : null;
}

/**
 * The service's key: from the environment when set; otherwise, for a database file, a key generated once and kept in
 * `{database}.key` (readable by its owner only) so sealed secrets outlive a restart; for a database in memory, a new
 * random key per start.
 */
export function loadSecretKey(databaseFile: string, env: NodeJS.ProcessEnv = process.env): Buffer {
  const given = env[SECRET_KEY_ENV];
  if (given !== undefined && given !== '') {
    const key = parseKey(given);
    if (!key) throw new Error(`${SECRET_KEY_ENV} must be 32 bytes as 64 hex digits or base64.`);
    return key;
  }
  if (databaseFile === IN_MEMORY) return randomBytes(32);
  const keyFile = `${databaseFile}.key`;
  if (existsSync(keyFile)) {
    const key = parseKey(readFileSync(keyFile, 'utf8'));
    if (!key) throw new Error(`The key file ${keyFile} does not hold a 32-byte key.`);
    return key;
  }
  const key = randomBytes(32);
  writeFileSync(keyFile, `${key.toString('hex')}\n`, { mode: 0o600, flag: 'wx' });
  chmodSync(keyFile, 0o600);
  return key;
}
