import { CRATES } from '../community/community-simulator.ts';
import { mapIs } from '../community/map-match.ts';
import type { DemoPlayer } from './demo-players.ts';
import { createRandom, type Random } from '../random.ts';
import type { Bot, Millis } from '../store.ts';
import type { LogEntryInput, LogKind } from '../store/logs.ts';

const DAY = 24 * 3_600_000;

export const KIT_NAMES = ['Starter', 'Tamer', 'Builder', 'Raider', 'Breeder', 'Weekend', 'VIP <gold>'];
export const PLACES = ['Base', 'Volcano', 'Redwoods', 'Swamp', 'Trader'];
const WORDS = ['cheater', 'noob', 'trash', 'spam'];
const REASONS = ['playtime', 'kit', 'hunt', 'giveaway', 'admin', 'vote'];
const ACTIVITY = [
  ['state', 'running'],
  ['state', 'crashed'],
  ['state', 'launching'],
  ['online', ''],
  ['offline', ''],
  ['control', 'restart'],
] as const;

/** Which kind each generated entry is, by share. */
const KIND_SHARES: readonly [LogKind, number][] = [
  ['request', 0.34],
  ['points', 0.26],
  ['bot', 0.15],
  ['osd', 0.1],
  ['moderation', 0.08],
  ['event', 0.05],
  ['signin', 0.01],
  ['change', 0.01],
];

function kindOf(random: Random): LogKind {
  let roll = random.next();
  for (const [kind, share] of KIND_SHARES) {
    roll -= share;
    if (roll < 0) return kind;
  }
  return 'request';
}

function requestStatus(random: Random): string {
  return random.chance(0.85) ? 'done' : 'failed';
}

interface DemoServer {
  id: string;
  name: string;
  map: string | null;
}

/** One generated entry at `at`; supply drops land on `dropServers` only (none without such a server). */
function entryAt(random: Random, accountId: string, at: Millis, players: readonly DemoPlayer[], bots: readonly Bot[], dropServers: readonly DemoServer[]): LogEntryInput {
  const drawn = kindOf(random);
  const kind = drawn === 'osd' && dropServers.length === 0 ? 'request' : drawn;
  const player = random.pick(players);
  const serverId = player.serverIds[0] ?? '';
  const base = { accountId, at, serverId, type: kind } as const;
  switch (kind) {
    case 'request': {
      const command = random.pick(['kit', 'kit', 'tp', 'points', 'top']);
      const total = command === 'kit' && random.chance(0.5) ? random.between(1, 4) : 0;
      const name = command === 'kit' ? random.pick(KIT_NAMES) : command === 'tp' ? random.pick(PLACES) : '';
      return {
        ...base,
        player: player.key,
        data: {
          player: { key: player.key, name: player.gamertag },
          command,
          name,
          status: requestStatus(random),
          total,
          done: total,
          detail: '',
          rawDetail: `${player.name} (${player.implant}): /${command}${name ? ` ${name}` : ''}`,
        },
      };
    }
    case 'points': {
      const amount = random.chance(0.8) ? random.between(1, 50) * 10 : -random.between(1, 40) * 25;
      return {
        ...base,
        player: player.key,
        data: { gamertag: player.gamertag, xuid: player.xuid, amount, reason: random.pick(REASONS), balance: random.between(0, 40_000), detail: '' },
      };
    }
    case 'bot': {
      const bot = random.pick(bots);
      const [activity, detail] = random.pick(ACTIVITY);
      return { ...base, serverId: bot.serverId ?? '', botId: bot.id, data: { botId: bot.id, kind: activity, detail } };
    }
    case 'osd': {
      const server = random.pick(dropServers);
      return {
        ...base,
        serverId: server.id,
        data: { rarity: random.pick(CRATES), lat: random.between(50, 950) / 10, lon: random.between(50, 950) / 10, serverName: server.name },
      };
    }
    case 'moderation': {
      const action = random.pick(['warn', 'warn', 'kick', 'ban', 'rename']);
      const word = random.pick(WORDS);
      return {
        ...base,
        player: player.key,
        data: {
          name: player.name,
          implant: player.implant,
          word,
          kind: action === 'rename' ? 'name' : 'chat',
          text: action === 'rename' ? `Survivor${random.between(100, 999)}` : `you are a ${word}`,
          detail: '',
          action,
        },
      };
    }
    case 'event': {
      const hunt = random.chance(0.5);
      return {
        ...base,
        data: { kind: hunt ? 'hunt' : 'giveaway', name: hunt ? 'Island treasure' : 'Weekly giveaway', detail: hunt ? '' : `Winner: ${player.gamertag}`, status: 'done' },
      };
    }
    case 'signin': {
      const ok = random.chance(0.9);
      return {
        ...base,
        serverId: '',
        data: { ok, username: random.pick(['anna', 'ben', 'fay']), deviceName: random.pick(['ANNA-DESKTOP', 'BEN-LAPTOP', null]), ip: '203.0.113.x', reason: ok ? null : 'wrong token', newDevice: random.chance(0.1) },
      };
    }
    case 'change':
      return { ...base, serverId: '', by: 'anna', data: { action: random.pick(['user.edit', 'user.token', 'nitrado.add']), detail: 'Demo change' } };
  }
}

/** `count` entries spread over the last 60 days, oldest first, so their order of insertion is their order in time. */
export function* demoLogEntries(
  accountId: string,
  count: number,
  now: Millis,
  players: readonly DemoPlayer[],
  bots: readonly Bot[],
  servers: readonly DemoServer[],
  seed = 5,
): Generator<LogEntryInput> {
  const random = createRandom(seed);
  const start = now - 60 * DAY;
  const step = (now - 5 * 60_000 - start) / count;
  // Supply drops land on Extinction only, as the simulator has them.
  const dropServers = servers.filter((server) => mapIs(server.map, 'extinction'));
  for (let i = 0; i < count; i += 1) yield entryAt(random, accountId, Math.round(start + i * step), players, bots, dropServers);
}
