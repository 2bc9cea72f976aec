import { iso } from '../clock.ts';
import type { SignInAttempt } from '../store.ts';
import type { AuditRecord } from '../store/history.ts';

/** A sign-in attempt as the history tables show it; `account` is the account's name in the operator view only. */
export function signInView(attempt: SignInAttempt, account: string | null): Record<string, unknown> {
  return {
    id: attempt.id,
    at: iso(attempt.at),
    account,
    username: attempt.username,
    deviceName: attempt.deviceName,
    deviceId: attempt.deviceId,
    newDevice: attempt.newDevice,
    ip: attempt.ip,
    ok: attempt.ok,
    reason: attempt.reason,
  };
}

export function auditView(record: AuditRecord, account: string | null): Record<string, unknown> {
  return { id: record.id, at: iso(record.at), account, by: record.by, action: record.action, detail: record.detail };
}
