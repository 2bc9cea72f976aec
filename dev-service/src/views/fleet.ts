import { iso, isoOrNull } from '../clock.ts';
import type { ActivityEvent, Account, Bot, Server, Store } from '../store.ts';

export function botRecord(bot: Bot) {
  return {
    id: bot.id,
    serverId: bot.serverId,
    state: bot.state,
    online: bot.online,
    autoJoin: bot.autoJoin,
    startRequested: bot.startRequested,
    startsAt: isoOrNull(bot.startsAt),
    lastStateAt: isoOrNull(bot.lastStateAt),
    uptime7d: bot.uptime7d,
    crashes24h: bot.crashes24h,
  };
}

export function serverRecord(server: Server) {
  return {
    id: server.id,
    name: server.name,
    map: server.map,
    nitradoServiceId: server.nitradoServiceId,
    nitradoStatus: server.nitradoStatus,
  };
}

export function activityRecord(event: ActivityEvent) {
  return { id: event.id, botId: event.botId, at: iso(event.at), kind: event.kind, detail: event.detail, by: event.by };
}

function average(values: readonly number[]): number | null {
  if (values.length === 0) return null;
  return Math.round((values.reduce((sum, value) => sum + value, 0) / values.length) * 10) / 10;
}

export function fleetStats(account: Account, bots: readonly Bot[]) {
  return {
    crashes24h: bots.reduce((sum, bot) => sum + bot.crashes24h, 0),
    crashesHourly: [...account.crashesHourly],
    uptime7d: average(bots.flatMap((bot) => (bot.uptime7d === null ? [] : [bot.uptime7d]))),
    uptimeDaily: [...account.uptimeDaily],
  };
}

/**
 * The live part of a bot as the feed sends it: the instance section carries its state and in-game values. Which PC
 * and Windows user runs it is for operators only.
 */
export function instanceSection(bot: Bot, operator: boolean) {
  const section = {
    state: bot.state,
    spawn: bot.live.spawn,
    playerCount: bot.live.playerCount,
    detail: bot.live.detail,
    rawDetail: bot.live.rawDetail,
  };
  return operator ? { ...section, machine: bot.machine, windowsUser: bot.windowsUser } : section;
}

export function rawInstance(bot: Bot, operator: boolean) {
  return {
    id: bot.id,
    online: bot.online,
    state: bot.state,
    sections: { instance: instanceSection(bot, operator), players: { ...bot.players }, game: { ...bot.game } },
  };
}

/**
 * The snapshot of the bots a viewer may see: grouped by server, bots on no server under `unassigned`. `operator`:
 * the viewer is an operator of the service, who also sees which PC runs each bot.
 */
export function snapshotOf(store: Store, bots: readonly Bot[], operator: boolean) {
  const byServer = new Map<string, ReturnType<typeof rawInstance>[]>();
  const unassigned: ReturnType<typeof rawInstance>[] = [];
  for (const bot of bots) {
    if (bot.serverId === null || !store.servers.has(bot.serverId)) {
      unassigned.push(rawInstance(bot, operator));
      continue;
    }
    const list = byServer.get(bot.serverId) ?? [];
    list.push(rawInstance(bot, operator));
    byServer.set(bot.serverId, list);
  }
  return {
    servers: [...byServer].map(([id, instances]) => ({ id, instances })),
    unassigned,
  };
}
