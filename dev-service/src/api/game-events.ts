import type { ApiCallRecord, GameLogRow, PlayerMoveRow } from '../store/api.ts';
import type { BossRecord } from '../store/community.ts';
import type { WebhookEvent } from './api-scopes.ts';

/** One game event for an account's webhooks: its name and the `data` of the delivered body. */
export interface GameEvent {
  readonly accountId: string;
  /** When it happened in the game. */
  readonly at: number;
  readonly event: WebhookEvent;
  readonly data: Readonly<Record<string, unknown>>;
}

function text(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

function xuidOfKey(key: unknown): string | null {
  return typeof key === 'string' && key.startsWith('x:') ? key.slice(2) : null;
}

/**
 * The events of one log entry: a kit claim (and the delivery it made, when it gave something), any other chat
 * command, a chat line the bots' filter acted on, a points change, a supply drop. Other kinds of entry make none.
 */
export function eventsOfLog(row: GameLogRow, serverName: (id: string) => string | null): GameEvent[] {
  const at = { accountId: row.accountId, at: row.at };
  const where = row.serverId === '' ? {} : { serverId: row.serverId, server: serverName(row.serverId) };
  switch (row.type) {
    case 'request': {
      const player = (row.data.player ?? {}) as { key?: unknown; name?: unknown };
      const who = { xuid: xuidOfKey(player.key ?? row.player), gamertag: text(player.name) };
      const status = row.data.status === 'failed' ? 'failed' : 'done';
      const name = text(row.data.name);
      if (row.data.command !== 'kit') {
        return [{ ...at, event: 'command.used', data: { ...where, ...who, command: text(row.data.command), name, status } }];
      }
      const total = typeof row.data.total === 'number' ? row.data.total : 0;
      const claimed: GameEvent = { ...at, event: 'kit.used', data: { ...where, ...who, kit: name, status } };
      if (total === 0) return [claimed];
      const delivery = { ...where, ...who, source: 'kit', kit: name, total, done: typeof row.data.done === 'number' ? row.data.done : 0, detail: text(row.data.detail) };
      return [claimed, { ...at, event: status === 'failed' ? 'delivery.failed' : 'delivery.done', data: delivery }];
    }
    case 'moderation':
      // A filtered name is no chat line. The filter knows the character by name and implant, not by Xbox account.
      if (row.data.kind === 'name') return [];
      return [{ ...at, event: 'chat.message', data: { ...where, xuid: xuidOfKey(row.player), gamertag: null, name: text(row.data.name), text: text(row.data.text) } }];
    case 'points':
      return [{
        ...at,
        event: 'points.changed',
        data: { xuid: text(row.data.xuid), gamertag: text(row.data.gamertag), amount: row.data.amount, balance: row.data.balance, reason: text(row.data.reason), detail: text(row.data.detail) },
      }];
    case 'osd':
      return [{ ...at, event: 'tracker.osd', data: { ...where, rarity: text(row.data.rarity), lat: row.data.lat ?? null, lon: row.data.lon ?? null } }];
    default:
      return [];
  }
}

/** A delivery made through `/v1` is a delivery event too, done or failed as its call. */
export function eventsOfCall(call: ApiCallRecord, serverName: (id: string) => string | null): GameEvent[] {
  if (!call.action.startsWith('deliver.')) return [];
  return [{
    accountId: call.accountId,
    at: call.at,
    event: call.status === 'failed' ? 'delivery.failed' : 'delivery.done',
    data: {
      serverId: call.serverId, server: call.serverId === null ? null : serverName(call.serverId), xuid: call.xuid,
      source: 'api', key: call.key, action: call.action, detail: call.detail,
    },
  }];
}

export function eventOfMove(accountId: string, move: PlayerMoveRow, serverName: (id: string) => string | null): GameEvent {
  return {
    accountId,
    at: move.lastSeen,
    event: move.online ? 'player.joined' : 'player.left',
    data: { serverId: move.serverId, server: move.serverId === null ? null : serverName(move.serverId), xuid: move.xuid, gamertag: move.gamertag, name: move.name },
  };
}

/** A boss timer the bots track that changed state: ready to fight, or waiting again (with when it is ready). */
export function eventOfBoss(accountId: string, boss: BossRecord, at: number, serverName: (id: string) => string | null): GameEvent {
  return {
    accountId,
    at,
    event: 'tracker.boss',
    data: { serverId: boss.serverId, server: serverName(boss.serverId), boss: boss.boss, status: boss.status, readyAt: boss.readyAt === null ? null : new Date(boss.readyAt).toISOString() },
  };
}
