import { demoLogEntries } from './demo-logs.ts';
import { demoPlayers, type DemoPlayer } from './demo-players.ts';
import { createRandom } from '../random.ts';
import { advanced, randomAsk, requestOf } from '../simulation/requests-simulator.ts';
import type { Millis, Store } from '../store.ts';

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/**
 * Demo sign-ins and changes of an account: accepted and refused attempts, new devices, a browser without a name,
 * and names with markup in them (outside text the screens must show as text).
 */
export function seedSignInHistory(store: Store, accountId: string, now: Millis): void {
  const attempts: [number, string, string | null, string | null, boolean, string | null, boolean][] = [
    // minutes ago, user, device name, device id, new device, refusal reason, ok
    [14 * DAY, 'anna', 'ANNA-DESKTOP', 'dev-anna-desk-7f3a', true, null, true],
    [9 * DAY, 'ben', 'BEN-LAPTOP', 'dev-ben-lap-22c1', true, null, true],
    [6 * DAY, 'ben', 'BEN-LAPTOP', 'dev-ben-lap-22c1', false, 'wrong token', false],
    [5 * DAY, 'carl', null, 'dev-browser-9b0e', true, null, true],
    [3 * DAY, 'fay', '<b>FAY</b>-PC', 'dev-fay-pc-41d8', true, null, true],
    [2 * DAY, 'bobby', null, null, false, 'unknown username', false],
    [DAY, 'anna', 'ANNA-DESKTOP', 'dev-anna-desk-7f3a', false, null, true],
    [5 * HOUR, 'ben', 'BEN-LAPTOP', 'dev-ben-lap-22c1', false, 'plan expired', false],
    [2 * HOUR, 'ben', 'GAMING-RIG', 'dev-ben-rig-0c3d', true, null, true],
    [40 * MINUTE, 'anna', 'ANNA-DESKTOP', 'dev-anna-desk-7f3a', false, null, true],
  ];
  attempts.forEach(([ago, username, deviceName, deviceId, newDevice, reason, ok], index) => {
    store.signIns.push({
      id: `sig_demo${index.toString().padStart(2, '0')}`,
      at: now - ago,
      accountId,
      username,
      deviceName,
      deviceId,
      newDevice,
      ip: `203.0.113.x`,
      ok,
      reason,
    });
  });
}

export function seedChanges(store: Store, accountId: string, now: Millis): void {
  const changes: [number, string, string, string][] = [
    [20 * DAY, 'anna', 'nitrado.add', 'Linked the Nitrado token "Main cluster"'],
    [18 * DAY, 'anna', 'user.add', 'Added ben with 4 permissions on 2 servers'],
    [12 * DAY, 'anna', 'user.add', 'Added <i>fay</i> with 1 permission'],
    [7 * DAY, 'anna', 'user.edit', 'Gave carl every server'],
    [4 * DAY, 'anna', 'user.token', 'New token for ben'],
    [DAY, 'anna', 'me.token', ''],
    [3 * HOUR, 'anna', 'points.give', 'Gave 500 points to Rexy'],
  ];
  for (const [ago, by, action, detail] of changes) {
    store.history.addAudit({ accountId, at: now - ago, by, action, detail });
  }
}

/** Players and log entries of the demo account at volumes that make paging and search real. */
export const DEMO_VOLUMES = { players: 2000, logEntries: 100_000, ledgerEntries: 12_000, requests: 400 } as const;

export function seedHistoryVolumes(store: Store, accountId: string, now: Millis, volumes: { players: number; logEntries: number; ledgerEntries: number; requests?: number } = DEMO_VOLUMES): void {
  const servers = store.serversOf(accountId).map((server) => ({ id: server.id, name: server.name, map: server.map }));
  const players = demoPlayers(volumes.players, servers.map((server) => server.id));
  const bots = store.botsOf(accountId).filter((bot) => bot.serverId !== null);
  seedPlayers(store, accountId, players, now);
  store.logs.addMany(demoLogEntries(accountId, volumes.logEntries, now, players, bots, servers));
  seedWallets(store, accountId, players, now, volumes.ledgerEntries);
  seedRequests(store, accountId, players, now, volumes.requests ?? 0);
}

/**
 * The latest chat commands over the last 12 hours, oldest first; the newest few kits are still being delivered when
 * the service starts, so the feed's counts move at once.
 */
function seedRequests(store: Store, accountId: string, players: readonly DemoPlayer[], now: Millis, count: number): void {
  const random = createRandom(29);
  const start = now - 12 * HOUR;
  for (let i = 0; i < count; i += 1) {
    const player = random.chance(0.95) ? random.pick(players) : null;
    const asker = player && { key: player.key, name: player.gamertag, tribe: player.tribe, implant: player.implant, serverId: player.serverIds[0] ?? '' };
    const at = i >= count - 3 ? now - (count - i) * 5_000 : Math.round(start + (i * (now - MINUTE - start)) / count);
    const ask = i >= count - 3 ? { command: 'kit', kit: 'Tamer', total: 4, refusal: null } : randomAsk(random);
    store.requests.add(advanced(requestOf(accountId, asker, ask, at), now));
  }
}

/** The directory: about one in twenty online now, the rest seen over the last 60 days; some changed tribes. */
function seedPlayers(store: Store, accountId: string, players: readonly DemoPlayer[], now: Millis): void {
  const random = createRandom(23);
  for (const player of players) {
    const online = random.chance(0.05);
    const lastSeen = online ? now : now - random.between(1, 60 * 24 * 60) * MINUTE;
    const firstSeen = lastSeen - random.between(0, 90) * DAY;
    const earlier = random.chance(0.3) ? ['Old Raiders'] : [];
    const tribes = [
      ...earlier.map((tribe) => ({ tribe, serverId: player.serverIds[0] ?? '', current: false, firstSeen, lastSeen: firstSeen + DAY })),
      ...(player.tribe ? [{ tribe: player.tribe, serverId: player.serverIds[0] ?? '', current: true, firstSeen: firstSeen + DAY, lastSeen }] : []),
    ];
    store.players.save(accountId, {
      key: player.key,
      xuid: random.chance(0.97) ? player.xuid : null,
      gamertag: player.gamertag,
      name: player.name,
      tribe: player.tribe || null,
      online,
      firstSeen,
      lastSeen,
      tribes,
      servers: player.serverIds.map((serverId, index) => ({
        serverId,
        online: online && index === 0,
        implant: player.implant,
        name: player.name,
        tribe: player.tribe,
        lastSeen: index === 0 ? lastSeen : lastSeen - random.between(1, 20) * DAY,
      })),
    });
  }
}

/** Wallets for every player and a ledger over the last 30 days, oldest first; one past season. */
function seedWallets(store: Store, accountId: string, players: readonly DemoPlayer[], now: Millis, count: number): void {
  const random = createRandom(17);
  for (const player of players) store.wallets.saveWallet(accountId, { xuid: player.xuid, gamertag: player.gamertag, points: 0, playtimeMinutes: 0 });
  // A few regulars play most, as on a real server.
  const regulars = players.slice(0, Math.max(1, Math.floor(players.length / 10)));
  const start = now - 30 * DAY;
  for (let i = 0; i < count; i += 1) {
    const player = random.chance(0.7) ? random.pick(regulars) : random.pick(players);
    const at = Math.round(start + (i * (now - start - MINUTE)) / count);
    const kind = random.chance(0.75) ? 'playtime' : random.pick(['kit', 'streak', 'event', 'command', 'first_join']);
    const amount = kind === 'playtime' ? 10 : kind === 'kit' || kind === 'command' ? -random.between(1, 8) * 5 : random.between(1, 10) * 25;
    const balance = store.wallets.wallet(accountId, player.xuid)?.points ?? 0;
    store.wallets.addEntry({ accountId, xuid: player.xuid, gamertag: player.gamertag, at, kind, amount: Math.max(amount, -balance), minutes: kind === 'playtime' ? 30 : 0, serverId: kind === 'playtime' ? (player.serverIds[0] ?? '') : '' });
  }
  const top = (n: number) => players.slice(0, n).map((player, index) => ({ xuid: player.xuid, gamertag: player.gamertag, value: (n - index) * 1000 }));
  store.wallets.addSeason(accountId, { name: 'Season 3', endedAt: now - 35 * DAY, points: top(3), playtime: [] });
}
