import { PERMISSION_KEYS, type PermissionKey } from '../auth/permissions.ts';
import { USER_TOKEN_PREFIX, derivedToken, hashToken } from '../auth/tokens.ts';
import { seedEvents } from './demo-events.ts';
import { seedRewards } from './demo-rewards.ts';
import { seedMachines } from '../pcs/demo-machines.ts';
import { seedChanges, seedHistoryVolumes, seedSignInHistory } from './demo-history.ts';
import type { Account, Bot, BotLive, Millis, Server, Store, User } from '../store.ts';

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** A demo user's sign-in, printed when the service starts. */
export interface DemoSignIn {
  readonly username: string;
  readonly token: string;
  /** Who this is, for the start-up listing. */
  readonly role: string;
}

/** Ids of the demo records, for tests and the README. */
export const DEMO = {
  accounts: { main: 'acc_7kq2rd', planEnded: 'acc_3mv8tx', disabled: 'acc_9pw4hn' },
  servers: {
    island: 'srv_1a7f2c',
    scorched: 'srv_2b8e3d',
    ragnarok: 'srv_3c9d4e',
    aberration: 'srv_4d0c5f',
    extinction: 'srv_5e1b6a',
    genesis: 'srv_6f2a7b',
    valguero: 'srv_7a3f8c',
    crystal: 'srv_8b4e9d',
    center: 'srv_9c5d0e',
    fjordur: 'srv_0a8b9c',
    astraeos: 'srv_3d1e2f',
    lostIsland: 'srv_1b9c0d',
    homeLab: 'srv_2c0d1e',
    oldTribe: 'srv_0d6c1f',
    closedKeep: 'srv_1e7b2a',
  },
  bots: {
    running: 'b7f3c1d94e2a6f',
    busy: 'a9c4e2f7b1d3e6',
    manual: 'b3e7f1a5c9d2e8',
    offline: 'c2d8e4f1a7b3c9',
    crashed: 'd5e1f7a3b9c4d2',
    queued: 'e8f4a0b6c2d7e5',
    launching: 'f1a7b3c9d5e0f8',
    joining: 'a4b0c6d2e8f3a1',
    spawning: 'b9c5d1e7f3a8b4',
    stopping: 'c6d2e8f4a0b5c7',
    startingSoon: 'd3e9f5a1b7c2d0',
    stopped: 'e0f6a2b8c4d9e3',
    idle: 'f7a3b9c5d1e6f2',
    planEnded: 'a1b2c3d4e5f6a7',
    closedKeep: 'b8c9d0e1f2a3b4',
    pool: 'c5d6e7f8a9b0c1',
  },
} as const;

const RAGNAROK_SERVERS: readonly Omit<Server, 'accountId'>[] = [
  { id: DEMO.servers.island, name: 'The Island PvE', map: 'TheIsland', nitradoServiceId: 13370001, nitradoStatus: 'started' },
  { id: DEMO.servers.scorched, name: 'Scorched Earth PvP', map: 'ScorchedEarth', nitradoServiceId: 13370002, nitradoStatus: 'started' },
  { id: DEMO.servers.ragnarok, name: 'Ragnarok Cluster', map: 'Ragnarok', nitradoServiceId: 13370003, nitradoStatus: 'started' },
  { id: DEMO.servers.aberration, name: 'Aberration Hardcore', map: 'Aberration', nitradoServiceId: 13370004, nitradoStatus: 'started' },
  { id: DEMO.servers.extinction, name: 'Extinction Weekend', map: 'Extinction', nitradoServiceId: 13370005, nitradoStatus: null },
  { id: DEMO.servers.genesis, name: 'Genesis Breeding', map: 'Genesis', nitradoServiceId: 13370006, nitradoStatus: 'started' },
  { id: DEMO.servers.valguero, name: 'Valguero Events', map: 'Valguero', nitradoServiceId: 13370007, nitradoStatus: 'started' },
  { id: DEMO.servers.crystal, name: 'Crystal Isles Test', map: 'CrystalIsles', nitradoServiceId: 13370008, nitradoStatus: 'stopped' },
  { id: DEMO.servers.center, name: 'The Center (own host)', map: 'TheCenter', nitradoServiceId: null, nitradoStatus: null },
  { id: DEMO.servers.fjordur, name: 'Fjordur Adventures', map: 'Fjordur', nitradoServiceId: 13370009, nitradoStatus: 'started' },
  { id: DEMO.servers.astraeos, name: 'Astraeos Builders', map: 'Astraeos', nitradoServiceId: 13370010, nitradoStatus: 'started' },
  // Free servers, so a bot can be moved: one on Nitrado, one that is not (which no bot may join).
  { id: DEMO.servers.lostIsland, name: 'Lost Island PvP', map: 'LostIsland', nitradoServiceId: 13370011, nitradoStatus: 'started' },
  { id: DEMO.servers.homeLab, name: 'Home Lab (own host)', map: 'TheIsland', nitradoServiceId: null, nitradoStatus: null },
];

function account(fields: Omit<Account, 'crashesHourly' | 'uptimeDaily'>, crashes: number[], uptime: number[]): Account {
  return { ...fields, crashesHourly: crashes, uptimeDaily: uptime };
}

const NO_LIVE: BotLive = { spawn: null, playerCount: null, detail: null, rawDetail: null };

interface BotSeed {
  readonly id: string;
  readonly accountId: string | null;
  readonly serverId: string | null;
  readonly state: string;
  readonly online?: boolean;
  readonly autoJoin?: boolean;
  readonly startRequested?: boolean;
  readonly startsIn?: Millis;
  readonly stateAgo: Millis | null;
  readonly uptime7d: number | null;
  readonly crashes24h?: number;
  readonly live?: Partial<BotLive>;
  readonly machine: string;
  readonly windowsUser: string;
}

function bot(seed: BotSeed, now: Millis): Bot {
  return {
    id: seed.id,
    accountId: seed.accountId,
    serverId: seed.serverId,
    state: seed.state,
    online: seed.online ?? true,
    autoJoin: seed.autoJoin ?? true,
    startRequested: seed.startRequested ?? false,
    startsAt: seed.startsIn === undefined ? null : now + seed.startsIn,
    lastStateAt: seed.stateAgo === null ? null : now - seed.stateAgo,
    uptime7d: seed.uptime7d,
    crashes24h: seed.crashes24h ?? 0,
    machine: seed.machine,
    windowsUser: seed.windowsUser,
    live: { ...NO_LIVE, ...seed.live },
    players: seed.live?.playerCount == null ? {} : { count: seed.live.playerCount },
    game: { build: '358.24' },
  };
}

function botSeeds(): BotSeed[] {
  const main = DEMO.accounts.main;
  const s = DEMO.servers;
  const b = DEMO.bots;
  return [
    { id: b.running, accountId: main, serverId: s.island, state: 'running', stateAgo: 5 * HOUR, uptime7d: 99.2,
      live: { spawn: 'alive', playerCount: 23 }, machine: 'PC-ALPHA', windowsUser: 'bot01' },
    { id: b.busy, accountId: main, serverId: s.fjordur, state: 'running', stateAgo: 26 * HOUR, uptime7d: 99.8,
      live: { spawn: 'alive', playerCount: 37 }, machine: 'PC-DELTA', windowsUser: 'bot03' },
    { id: b.manual, accountId: main, serverId: s.astraeos, state: 'running', autoJoin: false, startRequested: true,
      stateAgo: 3 * HOUR, uptime7d: 64.2, live: { spawn: 'dead', playerCount: 8 }, machine: 'PC-BRAVO', windowsUser: 'bot03' },
    { id: b.offline, accountId: main, serverId: s.scorched, state: 'running', online: false, stateAgo: 2 * HOUR, uptime7d: 87.5,
      // Its PC is the one not connected: a PC connects as a whole, so no other bot shares it.
      live: { spawn: 'alive', playerCount: 11 }, machine: 'PC-JULIETT', windowsUser: 'bot01' },
    { id: b.crashed, accountId: main, serverId: s.ragnarok, state: 'crashed', stateAgo: MINUTE, uptime7d: 91.4, crashes24h: 2,
      live: { detail: 'The game closed unexpectedly. It relaunches on its own.',
        rawDetail: 'Fatal error!\nVERSION: 358.24\nShooterGame.exe!UPrimalInventoryComponent::ServerCloseRemoteInventory()' },
      machine: 'PC-ALPHA', windowsUser: 'bot02' },
    { id: b.queued, accountId: main, serverId: s.aberration, state: 'queued', stateAgo: 2 * MINUTE, uptime7d: 95.0,
      live: { detail: 'Waiting for its turn to launch on its PC.' }, machine: 'PC-CHARLIE', windowsUser: 'bot01' },
    { id: b.launching, accountId: main, serverId: s.extinction, state: 'launching', stateAgo: 40_000, uptime7d: 96.3,
      live: { spawn: 'menu' }, machine: 'PC-CHARLIE', windowsUser: 'bot02' },
    { id: b.joining, accountId: main, serverId: s.genesis, state: 'joining', stateAgo: 25_000, uptime7d: 97.8,
      live: { spawn: 'joining', detail: 'Connecting to Genesis Breeding.' }, machine: 'PC-BRAVO', windowsUser: 'bot02' },
    { id: b.spawning, accountId: main, serverId: s.valguero, state: 'spawning', stateAgo: 10_000, uptime7d: 93.1, crashes24h: 1,
      live: { spawn: 'creation', playerCount: 4 }, machine: 'PC-DELTA', windowsUser: 'bot01' },
    { id: b.startingSoon, accountId: main, serverId: s.crystal, state: 'stopped', autoJoin: false, startRequested: true,
      startsIn: 45_000, stateAgo: 3 * HOUR, uptime7d: 42.0, machine: 'PC-DELTA', windowsUser: 'bot02' },
    { id: b.stopping, accountId: main, serverId: s.center, state: 'stopping', autoJoin: false, stateAgo: 5_000, uptime7d: 78.9,
      live: { spawn: 'alive', playerCount: 2 }, machine: 'PC-ECHO', windowsUser: 'bot01' },
    { id: b.stopped, accountId: main, serverId: null, state: 'stopped', autoJoin: false, stateAgo: DAY, uptime7d: null,
      machine: 'PC-ECHO', windowsUser: 'bot02' },
    { id: b.idle, accountId: main, serverId: null, state: 'idle', autoJoin: false, stateAgo: null, uptime7d: null,
      machine: 'PC-ECHO', windowsUser: 'bot03' },
    { id: b.planEnded, accountId: DEMO.accounts.planEnded, serverId: s.oldTribe, state: 'stopped', autoJoin: false,
      stateAgo: 3 * DAY, uptime7d: 12.5, machine: 'PC-FOXTROT', windowsUser: 'bot01' },
    { id: b.closedKeep, accountId: DEMO.accounts.disabled, serverId: s.closedKeep, state: 'stopped', autoJoin: false,
      stateAgo: 6 * DAY, uptime7d: 0, machine: 'PC-FOXTROT', windowsUser: 'bot02' },
    { id: b.pool, accountId: null, serverId: null, state: 'idle', autoJoin: false, stateAgo: null, uptime7d: null,
      machine: 'PC-GOLF', windowsUser: 'bot01' },
  ];
}

interface UserSeed {
  readonly id: string;
  readonly username: string;
  readonly accountId: string | null;
  readonly admin?: boolean;
  readonly owner?: boolean;
  readonly permissions: readonly PermissionKey[];
  readonly serverIds: readonly string[] | null;
  readonly disabled?: boolean;
  readonly role: string;
}

const USERS: readonly UserSeed[] = [
  { id: 'usr_anna01', username: 'anna', accountId: DEMO.accounts.main, owner: true, permissions: PERMISSION_KEYS,
    serverIds: null, role: 'account owner of Ragnarok Rising' },
  { id: 'usr_ben002', username: 'ben', accountId: DEMO.accounts.main,
    permissions: ['bots.manage', 'requests.view', 'events.edit', 'commands.edit', 'economy.edit'],
    serverIds: [DEMO.servers.island, DEMO.servers.scorched],
    role: 'user limited to 2 servers (bots.manage, requests.view, events.edit, commands.edit, economy.edit)' },
  { id: 'usr_fay007', username: 'fay', accountId: DEMO.accounts.main, permissions: ['requests.view'],
    serverIds: [DEMO.servers.island], role: 'user limited to 1 server who may only look (requests.view)' },
  { id: 'usr_carl03', username: 'carl', accountId: DEMO.accounts.main, permissions: ['requests.view'], serverIds: null,
    disabled: true, role: 'turned-off user (sign-in refused: user disabled)' },
  { id: 'usr_oper04', username: 'operator', accountId: null, admin: true, permissions: [], serverIds: null,
    role: 'operator of the service' },
  { id: 'usr_dana05', username: 'dana', accountId: DEMO.accounts.planEnded, owner: true, permissions: PERMISSION_KEYS,
    serverIds: null, role: 'owner of Old Tribe, whose plan has ended' },
  { id: 'usr_emil06', username: 'emil', accountId: DEMO.accounts.disabled, owner: true, permissions: PERMISSION_KEYS,
    serverIds: null, role: 'owner of Closed Keep, a turned-off account' },
];

/**
 * Sign-ins for the demo users. Each token is derived from the seed and the user name, so a restarted service (or a
 * reset) takes the same tokens and a remembered sign-in keeps working; another seed gives other tokens. The store
 * only ever sees their hashes.
 */
export function demoSignInsFor(seed: number): DemoSignIn[] {
  const key = `demo-sign-in:${seed}`;
  return USERS.map((user) => ({
    username: user.username,
    token: derivedToken(USER_TOKEN_PREFIX, key, user.username),
    role: user.role,
  }));
}

export function demoTokenHashes(signIns: readonly DemoSignIn[]): Map<string, Buffer> {
  return new Map(signIns.map((entry) => [entry.username, hashToken(entry.token)]));
}

function seedActivity(store: Store, now: Millis): void {
  const b = DEMO.bots;
  const main = DEMO.accounts.main;
  const events: { botId: string; ago: Millis; kind: string; detail: string; by?: string }[] = [
    { botId: b.running, ago: 6 * HOUR, kind: 'control', detail: 'restart', by: 'anna' },
    { botId: b.running, ago: 5 * HOUR + 4 * MINUTE, kind: 'state', detail: 'launching' },
    { botId: b.running, ago: 5 * HOUR, kind: 'state', detail: 'running' },
    { botId: b.offline, ago: 20 * MINUTE, kind: 'offline', detail: '' },
    { botId: b.crashed, ago: 3 * HOUR, kind: 'state', detail: 'crashed' },
    { botId: b.crashed, ago: 2 * HOUR + 50 * MINUTE, kind: 'state', detail: 'running' },
    { botId: b.crashed, ago: MINUTE, kind: 'state', detail: 'crashed' },
    { botId: b.queued, ago: 2 * MINUTE, kind: 'state', detail: 'queued' },
    { botId: b.startingSoon, ago: 2 * MINUTE, kind: 'control', detail: 'start', by: 'anna' },
    { botId: b.stopping, ago: 10 * MINUTE, kind: 'control', detail: 'auto-join off', by: 'anna' },
    { botId: b.stopping, ago: 5_000, kind: 'control', detail: 'stop', by: 'anna' },
    { botId: b.stopped, ago: DAY, kind: 'assigned', detail: 'was taken off its server', by: 'anna' },
    { botId: b.manual, ago: 3 * HOUR + 2 * MINUTE, kind: 'control', detail: 'start', by: 'anna' },
    { botId: b.manual, ago: 3 * HOUR, kind: 'state', detail: 'running' },
    { botId: b.busy, ago: 26 * HOUR, kind: 'state', detail: 'running' },
  ];
  events.sort((x, y) => x.ago - y.ago);
  const list = store.activityOf(main);
  for (const event of events) {
    list.push({ id: store.newId('act'), botId: event.botId, at: now - event.ago, kind: event.kind, detail: event.detail, by: event.by ?? '' });
  }
}

const BENCH_STATES = ['running', 'running', 'running', 'running', 'queued', 'launching', 'joining', 'spawning', 'stopped', 'idle'];
const BENCH_SPAWNS = ['alive', 'alive', 'dead', 'respawn', 'joining', 'menu'];
const BENCH_MAPS = ['TheIsland', 'ScorchedEarth', 'Ragnarok', 'Aberration', 'Extinction', 'Genesis', 'Valguero', 'Fjordur'];

/**
 * Fills the main account up to `total` bots, each on a server of its own (a few on none), in a spread of states:
 * a large fleet for benchmarks. The same count gives the same fleet.
 */
function addGeneratedFleet(store: Store, total: number, now: Millis): void {
  const main = DEMO.accounts.main;
  for (let i = store.botsOf(main).length; i < total; i += 1) {
    const number = String(i).padStart(5, '0');
    const serverId = i % 97 === 13 ? null : `srv_g${number}`;
    if (serverId !== null) {
      store.servers.set(serverId, {
        id: serverId, accountId: main, name: `Generated ${number}`, map: BENCH_MAPS[i % BENCH_MAPS.length] ?? null,
        nitradoServiceId: 14_000_000 + i, nitradoStatus: i % 40 === 9 ? 'stopped' : 'started',
      });
    }
    const state = i % 50 === 7 ? 'crashed' : (BENCH_STATES[i % BENCH_STATES.length] ?? 'running');
    const playerCount = state === 'running' ? (i * 7) % 60 : null;
    store.bots.set(`g${number.padStart(13, '0')}`, bot({
      id: `g${number.padStart(13, '0')}`, accountId: main, serverId, state, online: i % 61 !== 5,
      autoJoin: i % 5 !== 0, startRequested: i % 5 === 0 && state === 'running',
      startsIn: i % 200 === 3 ? 10 * MINUTE : undefined,
      stateAgo: (i % 120) * 1000, uptime7d: 50 + (i % 50), crashes24h: i % 13 === 0 ? 1 : 0,
      live: { spawn: BENCH_SPAWNS[i % BENCH_SPAWNS.length] ?? 'alive', playerCount },
      machine: `PC-G${String(Math.floor(i / 5)).padStart(4, '0')}`, windowsUser: `bot${(i % 5) + 1}`,
    }, now));
  }
}

export interface DemoOptions {
  /** Fill the main account up to this many bots (benchmarks); without it, its thirteen. */
  readonly fleetSize?: number;
  /** Also the history the later screens read: sign-ins, changes, players, logs and the ledger. */
  readonly history?: boolean;
}

/**
 * Fills an empty store with the demo fixture: three accounts (one active, one whose plan has ended, one turned
 * off), their users and an operator, servers, and bots in every state. Each user's token hash comes from
 * `tokenHashes` (by user name).
 */
export function loadDemoData(
  store: Store,
  now: Millis,
  tokenHashes: ReadonlyMap<string, Buffer>,
  options: DemoOptions = {},
): void {
  const accounts = [
    account({ id: DEMO.accounts.main, name: 'Ragnarok Rising', plan: 'pro', planEndsAt: now + 90 * DAY,
      maxInstances: 15, maxUsers: 5, disabled: false },
    [0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0],
    [98.1, 97.4, 95.9, 96.8, 92.3, 94.7, 93.2]),
    account({ id: DEMO.accounts.planEnded, name: 'Old Tribe', plan: 'basic', planEndsAt: now - 3 * DAY,
      maxInstances: 1, maxUsers: 1, disabled: false },
    new Array<number>(24).fill(0), [40, 35, 20, 10, 0, 0, 0]),
    account({ id: DEMO.accounts.disabled, name: 'Closed Keep', plan: 'basic', planEndsAt: now + 20 * DAY,
      maxInstances: 1, maxUsers: 0, disabled: true },
    new Array<number>(24).fill(0), [0, 0, 0, 0, 0, 0, 0]),
  ];
  for (const entry of accounts) store.accounts.set(entry.id, entry);

  const servers: Server[] = [
    ...RAGNAROK_SERVERS.map((server) => ({ ...server, accountId: DEMO.accounts.main })),
    { id: DEMO.servers.oldTribe, accountId: DEMO.accounts.planEnded, name: 'Old Tribe Island', map: 'TheIsland',
      nitradoServiceId: 13370101, nitradoStatus: 'stopped' },
    { id: DEMO.servers.closedKeep, accountId: DEMO.accounts.disabled, name: 'Closed Keep Fjordur', map: 'Fjordur',
      nitradoServiceId: 13370201, nitradoStatus: 'stopped' },
  ];
  for (const server of servers) store.servers.set(server.id, server);

  for (const seed of botSeeds()) store.bots.set(seed.id, bot(seed, now));

  for (const seed of USERS) {
    const tokenHash = tokenHashes.get(seed.username);
    if (tokenHash === undefined) throw new Error(`no demo token for ${seed.username}`);
    const user: User = {
      id: seed.id,
      username: seed.username,
      accountId: seed.accountId,
      admin: seed.admin ?? false,
      owner: seed.owner ?? false,
      permissions: [...seed.permissions],
      serverIds: seed.serverIds === null ? null : [...seed.serverIds],
      disabled: seed.disabled ?? false,
      tokenHash,
      knownDevices: new Set(),
    };
    store.users.set(user.id, user);
  }

  seedActivity(store, now);
  seedEvents(store, DEMO.accounts.main, { island: DEMO.servers.island, scorched: DEMO.servers.scorched }, now);
  if (options.fleetSize !== undefined) addGeneratedFleet(store, options.fleetSize, now);
  if (options.history) seedSignInHistory(store, DEMO.accounts.main, now);
  store.saveAll();
  seedRewards(store, DEMO.accounts.main, { island: DEMO.servers.island, scorched: DEMO.servers.scorched, ragnarok: DEMO.servers.ragnarok });
  if (options.history) {
    seedHistoryVolumes(store, DEMO.accounts.main, now);
    seedChanges(store, DEMO.accounts.main, now);
  }
  seedMachines(store, now);
}
