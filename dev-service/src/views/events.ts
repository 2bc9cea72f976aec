import { iso } from '../clock.ts';
import type { EventRecord, EventRun, Server } from '../store.ts';

/**
 * A hunt or giveaway as the feed shows it. Webhook addresses are secrets: only users who may edit events get them;
 * everyone sees whether one is set.
 */
export function eventRecordView(record: EventRecord, mayEdit: boolean, version: number): Record<string, unknown> {
  const webhook = record.fields.webhookUrl;
  const set = typeof webhook === 'string' && webhook !== '';
  return {
    ...record.fields,
    id: record.id,
    webhookUrl: mayEdit && set ? webhook : null,
    webhookSet: set,
    version,
  };
}

export function poolView(record: EventRecord, version: number): Record<string, unknown> {
  return { ...record.fields, id: record.id, entries: Array.isArray(record.fields.entries) ? record.fields.entries : [], version };
}

export function eventRunView(run: EventRun): Record<string, unknown> {
  // Who entered an open giveaway, and where it opened, are the runner's own bookkeeping.
  const { entrants: _entrants, servers: _servers, ...shown } = run.fields;
  return { ...shown, id: run.id, kind: run.kind, refId: run.refId, createdAt: iso(run.createdAt) };
}

export function feedServerView(server: Server): { id: string; name: string } {
  return { id: server.id, name: server.name };
}
