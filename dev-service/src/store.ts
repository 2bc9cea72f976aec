import type { PermissionKey } from './auth/permissions.ts';
import type BetterSqlite3 from 'better-sqlite3';
import { IN_MEMORY, openDatabase, type SqliteDatabase } from './store/database.ts';
import { HistoryStore } from './store/history.ts';
import { LogStore } from './store/logs.ts';
import { PlayerStore } from './store/players.ts';
import { RequestStore } from './store/requests.ts';
import { WalletStore } from './store/wallets.ts';
import { RewardsStore } from './store/rewards.ts';
import { UserRecords } from './store/user-records.ts';
import { NitradoLinks } from './store/nitrado.ts';
import { AccountRemoval } from './store/account-removal.ts';
import { ApiStore } from './store/api.ts';
import { CommunityStore } from './store/community.ts';
import { WipeStore } from './store/wipe.ts';
import { AdminHistoryStore } from './store/admin-accounts.ts';
import { PcStore } from './store/pcs.ts';
import { AdminBotStore } from './store/admin-bots.ts';
import { RecordVersions } from './store/record-versions.ts';
import { AddressSealer, sealClearAddresses } from './store/sealed-addresses.ts';
import { loadSecretKey, SecretBox } from './secrets/secret-box.ts';
import { TrendStore } from './store/trends.ts';
import type { Millis, Account, User, Server, BotLive, Bot, ActivityEvent, Session, SessionToken, SignInAttempt, EventRecordKind, EventRecord, EventRun, Report } from './store/types.ts';
import { EVENT_RUNS_KEPT, ACTIVITY_KEPT, SIGN_INS_KEPT } from './store/types.ts';

export type { Millis, Account, User, Server, BotLive, Bot, ActivityEvent, Session, SessionToken, SignInAttempt, EventRecordKind, EventRecord, EventRun, Report } from './store/types.ts';
export { EVENT_RUNS_KEPT, ACTIVITY_KEPT, SIGN_INS_KEPT } from './store/types.ts';

const POOL_KEY = '';

type Row = Record<string, unknown>;

function flag(value: boolean): number {
  return value ? 1 : 0;
}

function need<T>(value: unknown, test: (value: unknown) => value is T, what: string): T {
  if (!test(value)) throw new Error(`${what} is not valid`);
  return value;
}

const isText = (value: unknown): value is string => typeof value === 'string';
const isTextOrNull = (value: unknown): value is string | null => value === null || typeof value === 'string';
const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const isNumberOrNull = (value: unknown): value is number | null => value === null || isNumber(value);
const isFlag = (value: unknown): value is number => value === 0 || value === 1;
const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

function json<T>(text: unknown, test: (value: unknown) => value is T, what: string): T {
  let parsed: unknown;
  try {
    parsed = JSON.parse(need(text, isText, what)) as unknown;
  } catch {
    throw new Error(`${what} is not valid JSON`);
  }
  return need(parsed, test, what);
}

const isNumberList = (value: unknown): value is (number | null)[] => Array.isArray(value) && value.every(isNumberOrNull);
const isTextList = (value: unknown): value is string[] => Array.isArray(value) && value.every(isText);
const isTextListOrNull = (value: unknown): value is string[] | null => value === null || isTextList(value);
const isLive = (value: unknown): value is BotLive =>
  isRecord(value) &&
  isTextOrNull(value.spawn) &&
  isNumberOrNull(value.playerCount) &&
  isTextOrNull(value.detail) &&
  isTextOrNull(value.rawDetail);

function accountFrom(row: Row): Account {
  return {
    id: need(row.id, isText, 'id'),
    name: need(row.name, isText, 'name'),
    plan: need(row.plan, isText, 'plan'),
    planEndsAt: need(row.plan_ends_at, isNumberOrNull, 'plan_ends_at'),
    maxInstances: need(row.max_instances, isNumber, 'max_instances'),
    maxUsers: need(row.max_users, isNumber, 'max_users'),
    disabled: need(row.disabled, isFlag, 'disabled') === 1,
    crashesHourly: json(row.crashes_hourly, isNumberList, 'crashes_hourly'),
    uptimeDaily: json(row.uptime_daily, isNumberList, 'uptime_daily'),
  };
}

function userFrom(row: Row): User {
  const tokenHash = row.token_hash;
  if (!Buffer.isBuffer(tokenHash) || tokenHash.length !== 32) throw new Error('token_hash is not valid');
  return {
    id: need(row.id, isText, 'id'),
    username: need(row.username, isText, 'username'),
    accountId: need(row.account_id, isTextOrNull, 'account_id'),
    admin: need(row.admin, isFlag, 'admin') === 1,
    owner: need(row.owner, isFlag, 'owner') === 1,
    permissions: json(row.permissions, isTextList, 'permissions') as PermissionKey[],
    serverIds: row.server_ids === null ? null : json(row.server_ids, isTextListOrNull, 'server_ids'),
    disabled: need(row.disabled, isFlag, 'disabled') === 1,
    tokenHash,
    knownDevices: new Set(),
  };
}

function serverFrom(row: Row): Server {
  return {
    id: need(row.id, isText, 'id'),
    accountId: need(row.account_id, isText, 'account_id'),
    name: need(row.name, isText, 'name'),
    map: need(row.map, isTextOrNull, 'map'),
    nitradoServiceId: need(row.nitrado_service_id, isNumberOrNull, 'nitrado_service_id'),
    nitradoStatus: need(row.nitrado_status, isTextOrNull, 'nitrado_status'),
  };
}

function botFrom(row: Row): Bot {
  return {
    id: need(row.id, isText, 'id'),
    accountId: need(row.account_id, isTextOrNull, 'account_id'),
    serverId: need(row.server_id, isTextOrNull, 'server_id'),
    state: need(row.state, isText, 'state'),
    online: need(row.online, isFlag, 'online') === 1,
    autoJoin: need(row.auto_join, isFlag, 'auto_join') === 1,
    startRequested: need(row.start_requested, isFlag, 'start_requested') === 1,
    startsAt: need(row.starts_at, isNumberOrNull, 'starts_at'),
    lastStateAt: need(row.last_state_at, isNumberOrNull, 'last_state_at'),
    uptime7d: need(row.uptime_7d, isNumberOrNull, 'uptime_7d'),
    crashes24h: need(row.crashes_24h, isNumber, 'crashes_24h'),
    machine: need(row.machine, isText, 'machine'),
    windowsUser: need(row.windows_user, isText, 'windows_user'),
    live: json(row.live, isLive, 'live'),
    players: json(row.players, isRecord, 'players'),
    game: json(row.game, isRecord, 'game'),
  };
}

function activityFrom(row: Row): ActivityEvent {
  return {
    id: need(row.id, isText, 'id'),
    botId: need(row.bot_id, isText, 'bot_id'),
    at: need(row.at, isNumber, 'at'),
    kind: need(row.kind, isText, 'kind'),
    detail: need(row.detail, isText, 'detail'),
    by: need(row.by, isText, 'by'),
  };
}

function eventRecordFrom(row: Row): EventRecord {
  return {
    id: need(row.id, isText, 'id'),
    accountId: need(row.account_id, isText, 'account_id'),
    fields: json(row.record, isRecord, 'record'),
  };
}

const isRunKind = (value: unknown): value is EventRun['kind'] => value === 'hunt' || value === 'giveaway';

function eventRunFrom(row: Row): EventRun {
  return {
    id: need(row.id, isText, 'id'),
    accountId: need(row.account_id, isText, 'account_id'),
    kind: need(row.kind, isRunKind, 'kind'),
    refId: need(row.ref_id, isText, 'ref_id'),
    createdAt: need(row.created_at, isNumber, 'created_at'),
    fields: json(row.record, isRecord, 'record'),
  };
}

const EVENT_TABLES: Readonly<Record<EventRecordKind, string>> = { hunt: 'hunts', giveaway: 'giveaways', pool: 'loot_pools' };

function sessionFrom(row: Row): Session {
  return {
    id: need(row.id, isText, 'id'),
    userId: need(row.user_id, isText, 'user_id'),
    createdAt: need(row.created_at, isNumber, 'created_at'),
    expiresAt: need(row.expires_at, isNumber, 'expires_at'),
    revoked: need(row.revoked, isFlag, 'revoked') === 1,
  };
}

function signInFrom(row: Row): SignInAttempt {
  return {
    id: need(row.id, isText, 'id'),
    at: need(row.at, isNumber, 'at'),
    accountId: need(row.account_id, isTextOrNull, 'account_id'),
    username: need(row.username, isText, 'username'),
    deviceName: need(row.device_name, isTextOrNull, 'device_name'),
    deviceId: need(row.device_id, isTextOrNull, 'device_id'),
    newDevice: need(row.new_device, isFlag, 'new_device') === 1,
    ip: need(row.ip, isTextOrNull, 'ip'),
    ok: need(row.ok, isFlag, 'ok') === 1,
    reason: need(row.reason, isTextOrNull, 'reason'),
  };
}

/** Tables in the order they can be emptied without breaking a reference. */
const TABLES_CHILD_FIRST = ['record_versions', 'server_player_samples', 'bot_run_samples', 'machines', 'api_calls', 'api_webhooks', 'api_keys', 'community_settings', 'boosts', 'wipes', 'nitrado_links', 'economy_settings', 'kits', 'chat_commands', 'teleport_places', 'log_search', 'log_entries', 'player_servers', 'players', 'wallets', 'ledger', 'seasons', 'requests', 'audit', 'sign_in_alerts', 'event_runs', 'hunts', 'giveaways', 'loot_pools', 'session_tokens', 'sessions', 'sign_ins', 'activity', 'user_devices', 'bots', 'servers', 'users', 'accounts', 'meta'];

/**
 * All state of the service. SQLite holds it (see `store/migrations.ts` for the layout); the maps below are its
 * records read once at open and kept in step with it: every change goes through one of the `save…`/`add…` methods,
 * which write it to the database, inside `transaction` so that a change of several records commits whole or not at
 * all. Nothing outside this class writes SQL.
 */
export class Store {
  readonly accounts = new Map<string, Account>();
  readonly users = new Map<string, User>();
  readonly servers = new Map<string, Server>();
  readonly bots = new Map<string, Bot>();
  /** Per account (bots in the pool under POOL_KEY), newest first. */
  readonly activity = new Map<string, ActivityEvent[]>();
  readonly sessions = new Map<string, Session>();
  /** Keyed by the hex SHA-256 of the token. */
  readonly sessionTokens = new Map<string, SessionToken>();
  /** Oldest first. */
  readonly signIns: SignInAttempt[] = [];
  /** Hunts, giveaways and loot pools by kind and id, each in the order of creation. */
  readonly eventRecords: Readonly<Record<EventRecordKind, Map<string, EventRecord>>> = {
    hunt: new Map(),
    giveaway: new Map(),
    pool: new Map(),
  };
  /** Runs of hunts and giveaways per account, newest first. */
  readonly eventRuns = new Map<string, EventRun[]>();
  private sequence = 0;
  private depth = 0;
  private writes = 0;
  private afterCommitQueue: (() => void)[] = [];
  private readonly statements: Record<string, BetterSqlite3.Statement>;
  /** Changes and other history read page by page from the database, never held in memory. */
  readonly history: HistoryStore;
  /** The merged log, read page by page. */
  readonly logs: LogStore;
  /** Points wallets, their ledger, the boards and past seasons. */
  readonly wallets: WalletStore;
  /** The player directory. */
  readonly players: PlayerStore;
  /** The players' chat-command requests and their deliveries. */
  readonly requests: RequestStore;
  /** Economy settings, kits, chat commands and teleport places, read from the database when asked for. */
  readonly rewards: RewardsStore;
  /** Removal of account users with their sessions and devices. */
  readonly userRecords: UserRecords;
  /** The accounts' linked Nitrado tokens. */
  readonly nitrado: NitradoLinks;
  /** Deletion of a whole customer account. */
  readonly accountRemoval: AccountRemoval;
  /** API keys, outgoing webhooks and the call log. */
  readonly api: ApiStore;
  /** Cross-chat, moderation filters, trackers and boosts. */
  readonly community: CommunityStore;
  /** Wipes of collected data: their preview, the clear and the past wipes. */
  readonly wipes: WipeStore;
  /** The change history across every account, for operators. */
  readonly adminHistory: AdminHistoryStore;
  /** The PCs that run bots. */
  readonly pcs: PcStore;
  /** Each bot's event log across accounts, for operators. */
  readonly adminBots: AdminBotStore;
  /** The version of each record the screens save whole. */
  readonly versions: RecordVersions;
  /** Seals the Discord webhook addresses the records hold as they are written, and opens them as they are read. */
  readonly addresses: AddressSealer;
  /** Samples behind the trend charts (players online, bots running) and the ledger by time. */
  readonly trends: TrendStore;

  /** A store on the database file, or in memory only (the default, for tests). Records that cannot be read are skipped and reported. */
  constructor(
    readonly file: string = IN_MEMORY,
    private readonly report: Report = () => undefined,
    private readonly db: SqliteDatabase = openDatabase(file),
    secrets: SecretBox = new SecretBox(loadSecretKey(file)),
  ) {
    this.addresses = new AddressSealer(secrets);
    sealClearAddresses(this.db, this.addresses);
    const prepare = (sql: string) => this.db.prepare(sql);
    this.statements = {
      meta: prepare('INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value'),
      account: prepare(`INSERT OR REPLACE INTO accounts (id, name, plan, plan_ends_at, max_instances, max_users, disabled,
        crashes_hourly, uptime_daily) VALUES (@id, @name, @plan, @planEndsAt, @maxInstances, @maxUsers, @disabled,
        @crashesHourly, @uptimeDaily)`),
      user: prepare(`INSERT INTO users (id, username, account_id, admin, owner, permissions, server_ids, disabled, token_hash)
        VALUES (@id, @username, @accountId, @admin, @owner, @permissions, @serverIds, @disabled, @tokenHash)
        ON CONFLICT (id) DO UPDATE SET username = excluded.username, account_id = excluded.account_id,
        admin = excluded.admin, owner = excluded.owner, permissions = excluded.permissions,
        server_ids = excluded.server_ids, disabled = excluded.disabled, token_hash = excluded.token_hash`),
      userUpdate: prepare(`UPDATE users SET permissions = @permissions, server_ids = @serverIds, disabled = @disabled
        WHERE id = @id AND account_id IS @accountId`),
      device: prepare('INSERT OR IGNORE INTO user_devices (user_id, device_id) VALUES (?, ?)'),
      server: prepare(`INSERT OR REPLACE INTO servers (id, account_id, name, map, nitrado_service_id, nitrado_status)
        VALUES (@id, @accountId, @name, @map, @nitradoServiceId, @nitradoStatus)`),
      bot: prepare(`INSERT OR REPLACE INTO bots (id, account_id, server_id, state, online, auto_join, start_requested,
        starts_at, last_state_at, uptime_7d, crashes_24h, machine, windows_user, live, players, game)
        VALUES (@id, @accountId, @serverId, @state, @online, @autoJoin, @startRequested, @startsAt, @lastStateAt,
        @uptime7d, @crashes24h, @machine, @windowsUser, @live, @players, @game)`),
      activity: prepare(`INSERT INTO activity (id, account_id, bot_id, at, kind, detail, by)
        VALUES (@id, @accountId, @botId, @at, @kind, @detail, @by)`),
      dropActivity: prepare('DELETE FROM activity WHERE id = ?'),
      session: prepare(`INSERT INTO sessions (id, user_id, created_at, expires_at, revoked)
        VALUES (@id, @userId, @createdAt, @expiresAt, @revoked) ON CONFLICT (id) DO UPDATE SET revoked = excluded.revoked`),
      dropSession: prepare('DELETE FROM sessions WHERE id = ?'),
      token: prepare(`INSERT INTO session_tokens (hash, session_id, retired_at) VALUES (?, ?, ?)
        ON CONFLICT (hash) DO UPDATE SET retired_at = excluded.retired_at`),
      dropToken: prepare('DELETE FROM session_tokens WHERE hash = ?'),
      signIn: prepare(`INSERT INTO sign_ins (id, at, account_id, username, device_name, device_id, new_device, ip, ok, reason)
        VALUES (@id, @at, @accountId, @username, @deviceName, @deviceId, @newDevice, @ip, @ok, @reason)`),
      dropSignIn: prepare('DELETE FROM sign_ins WHERE id = ?'),
      eventRun: prepare(`INSERT INTO event_runs (id, account_id, kind, ref_id, created_at, record)
        VALUES (@id, @accountId, @kind, @refId, @createdAt, @record)
        ON CONFLICT (id) DO UPDATE SET record = excluded.record`),
      dropEventRun: prepare('DELETE FROM event_runs WHERE id = ?'),
    };
    for (const [kind, table] of Object.entries(EVENT_TABLES)) {
      this.statements[`${kind}Record`] = prepare(`INSERT INTO ${table} (id, account_id, record) VALUES (@id, @accountId, @record)
        ON CONFLICT (id) DO UPDATE SET record = excluded.record`);
      this.statements[`${kind}Drop`] = prepare(`DELETE FROM ${table} WHERE id = ?`);
      this.statements[`${kind}Update`] = prepare(`UPDATE ${table} SET record = @record WHERE id = @id AND account_id = @accountId`);
    }
    this.logs = new LogStore(this.db, this);
    this.history = new HistoryStore(this.db, this, this.logs, this.addresses);
    this.wallets = new WalletStore(this.db, this, this.logs);
    this.players = new PlayerStore(this.db, this);
    this.requests = new RequestStore(this.db, this, this.logs);
    this.rewards = new RewardsStore(this.db, this);
    this.userRecords = new UserRecords(this.db, this);
    this.nitrado = new NitradoLinks(this.db, this);
    this.accountRemoval = new AccountRemoval(this.db, this);
    this.api = new ApiStore(this.db, this);
    this.community = new CommunityStore(this.db, this);
    this.wipes = new WipeStore(this.db, this);
    this.adminHistory = new AdminHistoryStore(this.db);
    this.pcs = new PcStore(this.db, this);
    this.adminBots = new AdminBotStore(this.db);
    this.versions = new RecordVersions(this.db, this);
    this.trends = new TrendStore(this.db, this);
    this.load();
    this.logs.indexWaitingEntries();
  }

  /** True when the database holds no records yet (a new file): the demo data goes in then, and only then. */
  isEmpty(): boolean {
    return this.accounts.size === 0 && this.users.size === 0 && this.bots.size === 0;
  }

  close(): void {
    if (this.db.open) this.logs.flushSearch();
    if (this.db.open) this.db.close();
  }

  /**
   * Runs `fn` as one transaction: everything it saves commits together, or (when it throws) nothing does and the
   * records in memory are read again from the database. Transactions inside it join it. Work queued with
   * `afterCommit` (live-feed messages) runs only once the commit is done.
   */
  transaction<T>(fn: () => T): T {
    if (this.depth > 0) {
      this.depth += 1;
      try {
        return fn();
      } finally {
        this.depth -= 1;
      }
    }
    const writesBefore = this.writes;
    this.depth = 1;
    let result: T;
    try {
      this.db.exec('BEGIN IMMEDIATE');
      result = fn();
      this.db.exec('COMMIT');
    } catch (error) {
      if (this.db.inTransaction) this.db.exec('ROLLBACK');
      this.depth = 0;
      this.afterCommitQueue = [];
      if (this.writes !== writesBefore) this.reload();
      throw error;
    }
    this.depth = 0;
    for (const task of this.afterCommitQueue.splice(0)) task();
    return result;
  }

  /** Runs `task` after the current transaction commits (at once outside one); dropped when it rolls back. */
  afterCommit(task: () => void): void {
    if (this.depth > 0) this.afterCommitQueue.push(task);
    else task();
  }

  /** Empties the store (the test-mode reset fills it again). */
  clear(): void {
    this.transaction(() => {
      for (const table of TABLES_CHILD_FIRST) this.run(`DELETE FROM ${table}`);
    });
    this.forget();
    this.logs.clear();
    this.sequence = 0;
  }

  /** Writes every record held in memory (after the demo data was put in an empty store). */
  saveAll(): void {
    this.transaction(() => {
      this.writeMeta('sequence', String(this.sequence));
      for (const account of this.accounts.values()) this.saveAccount(account);
      for (const user of this.users.values()) {
        this.saveUser(user);
        for (const device of user.knownDevices) this.write('device', [user.id, device]);
      }
      for (const server of this.servers.values()) this.saveServer(server);
      for (const bot of this.bots.values()) this.saveBot(bot);
      for (const [key, list] of this.activity) {
        // Oldest first, so the order of insertion is the order in time.
        for (const event of [...list].reverse()) this.writeActivity(key === POOL_KEY ? null : key, event);
      }
      for (const session of this.sessions.values()) this.saveSession(session);
      for (const [hash, token] of this.sessionTokens) this.write('token', [hash, token.sessionId, token.retiredAt]);
      for (const attempt of this.signIns) this.writeSignIn(attempt);
      for (const kind of Object.keys(EVENT_TABLES) as EventRecordKind[]) {
        for (const record of this.eventRecords[kind].values()) this.saveEventRecord(kind, record);
      }
      for (const runs of this.eventRuns.values()) for (const run of [...runs].reverse()) this.writeEventRun(run);
    });
  }

  /** A new opaque id with a readable prefix; ids are never handed out twice, also across restarts. */
  newId(prefix: string): string {
    this.sequence += 1;
    this.writeMeta('sequence', String(this.sequence));
    return `${prefix}_${this.sequence.toString(36).padStart(6, '0')}`;
  }

  /**
   * Marks an id made elsewhere as taken (records taken over from an old state file), so `newId` never hands it out
   * again: a new session with the id of a restored one would take over that session's tokens.
   */
  reserveId(id: string): void {
    const number = Number.parseInt(id.slice(id.lastIndexOf('_') + 1), 36);
    if (Number.isSafeInteger(number) && number > this.sequence) {
      this.sequence = number;
      this.writeMeta('sequence', String(this.sequence));
    }
  }

  /** A small named setting (e.g. how far test mode moved the clock), or null. */
  setting(key: string): string | null {
    const row = this.db.prepare('SELECT value FROM meta WHERE key = ?').get(key) as { value: string } | undefined;
    return row?.value ?? null;
  }

  saveSetting(key: string, value: string): void {
    this.writeMeta(key, value);
  }

  userByName(username: string): User | undefined {
    const wanted = username.toLowerCase();
    for (const user of this.users.values()) {
      if (user.username === wanted) return user;
    }
    return undefined;
  }

  /** The account's owner: every account has one. */
  ownerOf(accountId: string): User | undefined {
    for (const user of this.users.values()) {
      if (user.accountId === accountId && user.owner) return user;
    }
    return undefined;
  }

  serversOf(accountId: string): Server[] {
    return [...this.servers.values()].filter((server) => server.accountId === accountId);
  }

  botsOf(accountId: string): Bot[] {
    return [...this.bots.values()].filter((bot) => bot.accountId === accountId);
  }

  activityOf(accountId: string | null): ActivityEvent[] {
    const key = accountId ?? POOL_KEY;
    let list = this.activity.get(key);
    if (!list) {
      list = [];
      this.activity.set(key, list);
    }
    return list;
  }

  addActivity(accountId: string | null, event: Omit<ActivityEvent, 'id'>): ActivityEvent {
    return this.transaction(() => {
      const stored: ActivityEvent = { id: this.newId('act'), ...event };
      const list = this.activityOf(accountId);
      list.unshift(stored);
      this.writeActivity(accountId, stored);
      if (accountId !== null) {
        // The bot's history also reads in the account's merged log.
        const serverId = this.bots.get(event.botId)?.serverId ?? '';
        this.logs.add({ accountId, type: 'bot', at: event.at, serverId, botId: event.botId, by: event.by,
          data: { botId: event.botId, kind: event.kind, detail: event.detail } });
      }
      for (const dropped of list.splice(ACTIVITY_KEPT)) this.write('dropActivity', [dropped.id]);
      return stored;
    });
  }

  saveAccount(account: Account): void {
    this.accounts.set(account.id, account);
    this.write('account', [{
      ...account,
      disabled: flag(account.disabled),
      crashesHourly: JSON.stringify(account.crashesHourly),
      uptimeDaily: JSON.stringify(account.uptimeDaily),
    }]);
  }

  saveUser(user: User): void {
    this.users.set(user.id, user);
    this.write('user', [{
      id: user.id,
      username: user.username,
      accountId: user.accountId,
      admin: flag(user.admin),
      owner: flag(user.owner),
      permissions: JSON.stringify(user.permissions),
      serverIds: user.serverIds === null ? null : JSON.stringify(user.serverIds),
      disabled: flag(user.disabled),
      tokenHash: user.tokenHash,
    }]);
  }

  /**
   * Writes what an account user may do and whether they are on, to a user that still exists only: false (and
   * nothing written) when the user was removed meanwhile.
   */
  updateUser(user: User): boolean {
    return this.transaction(() => {
      const changed = this.change('userUpdate', [{
        id: user.id,
        accountId: user.accountId,
        permissions: JSON.stringify(user.permissions),
        serverIds: user.serverIds === null ? null : JSON.stringify(user.serverIds),
        disabled: flag(user.disabled),
      }]);
      // The record in memory is changed in place: sessions and live feeds hold it.
      const held = this.users.get(user.id);
      if (changed && held) Object.assign(held, { permissions: user.permissions, serverIds: user.serverIds, disabled: user.disabled });
      return changed;
    });
  }

  /** Remembers a device the user signed in from (to mark sign-ins from new devices). */
  addKnownDevice(user: User, deviceId: string): void {
    if (user.knownDevices.has(deviceId)) return;
    user.knownDevices.add(deviceId);
    this.write('device', [user.id, deviceId]);
  }

  saveServer(server: Server): void {
    this.servers.set(server.id, server);
    this.write('server', [server]);
  }

  saveBot(bot: Bot): void {
    this.bots.set(bot.id, bot);
    this.write('bot', [{
      ...bot,
      online: flag(bot.online),
      autoJoin: flag(bot.autoJoin),
      startRequested: flag(bot.startRequested),
      live: JSON.stringify(bot.live),
      players: JSON.stringify(bot.players),
      game: JSON.stringify(bot.game),
    }]);
  }

  saveSession(session: Session): void {
    this.sessions.set(session.id, session);
    this.write('session', [{ ...session, revoked: flag(session.revoked) }]);
  }

  /** Drops a session and its tokens (one that ran out long ago, or beyond a user's limit). */
  dropSession(sessionId: string): void {
    this.sessions.delete(sessionId);
    for (const [hash, token] of this.sessionTokens) if (token.sessionId === sessionId) this.sessionTokens.delete(hash);
    this.write('dropSession', [sessionId]);
  }

  saveSessionToken(hash: string, token: SessionToken): void {
    this.sessionTokens.set(hash, token);
    this.write('token', [hash, token.sessionId, token.retiredAt]);
  }

  dropSessionToken(hash: string): void {
    this.sessionTokens.delete(hash);
    this.write('dropToken', [hash]);
  }

  addSignIn(attempt: Omit<SignInAttempt, 'id'>): SignInAttempt {
    return this.transaction(() => {
      const stored: SignInAttempt = { id: this.newId('sig'), ...attempt };
      this.signIns.push(stored);
      this.writeSignIn(stored);
      for (const dropped of this.signIns.splice(0, Math.max(0, this.signIns.length - SIGN_INS_KEPT))) {
        this.write('dropSignIn', [dropped.id]);
      }
      return stored;
    });
  }

  /** The account's hunts, giveaways or loot pools, in the order of creation. */
  eventRecordsOf(kind: EventRecordKind, accountId: string): EventRecord[] {
    return [...this.eventRecords[kind].values()].filter((record) => record.accountId === accountId);
  }

  /** Creates or replaces a hunt, giveaway or loot pool (a replaced one keeps its place in the list). */
  saveEventRecord(kind: EventRecordKind, record: EventRecord): void {
    this.eventRecords[kind].set(record.id, record);
    this.write(`${kind}Record`, [{ id: record.id, accountId: record.accountId, record: JSON.stringify(this.addresses.seal(record.fields)) }]);
  }

  /** Replaces the fields of a hunt, giveaway or loot pool that still exists: false (nothing written) when it is gone. */
  updateEventRecord(kind: EventRecordKind, record: EventRecord): boolean {
    return this.transaction(() => {
      const changed = this.change(`${kind}Update`, [{ id: record.id, accountId: record.accountId, record: JSON.stringify(this.addresses.seal(record.fields)) }]);
      if (changed) this.eventRecords[kind].set(record.id, record);
      return changed;
    });
  }

  dropEventRecord(kind: EventRecordKind, id: string): void {
    this.eventRecords[kind].delete(id);
    this.write(`${kind}Drop`, [id]);
  }

  /** The account's runs of hunts and giveaways, newest first. */
  eventRunsOf(accountId: string): EventRun[] {
    let list = this.eventRuns.get(accountId);
    if (!list) {
      list = [];
      this.eventRuns.set(accountId, list);
    }
    return list;
  }

  /** Records a new run; the oldest beyond `EVENT_RUNS_KEPT` of its account are dropped. */
  addEventRun(run: Omit<EventRun, 'id'>): EventRun {
    return this.transaction(() => {
      const stored: EventRun = { id: this.newId('run'), ...run };
      const list = this.eventRunsOf(run.accountId);
      list.unshift(stored);
      this.writeEventRun(stored);
      for (const dropped of list.splice(EVENT_RUNS_KEPT)) this.write('dropEventRun', [dropped.id]);
      return stored;
    });
  }

  /** Writes a run's changed fields (a giveaway that closed, a hunt that finished). */
  saveEventRun(run: EventRun): void {
    this.writeEventRun(run);
  }

  /** Runs SQLite's full check of the database; answers its lines ("ok" when intact). */
  integrityCheck(): string[] {
    return (this.db.pragma('integrity_check') as { integrity_check: string }[]).map((row) => row.integrity_check);
  }

  private writeActivity(accountId: string | null, event: ActivityEvent): void {
    this.write('activity', [{ ...event, accountId }]);
  }

  private writeEventRun(run: EventRun): void {
    this.write('eventRun', [{ ...run, record: JSON.stringify(run.fields) }]);
  }

  private writeSignIn(attempt: SignInAttempt): void {
    this.write('signIn', [{ ...attempt, newDevice: flag(attempt.newDevice), ok: flag(attempt.ok) }]);
  }

  private writeMeta(key: string, value: string): void {
    this.write('meta', [key, value]);
  }

  /** Every write runs inside a transaction: on its own, one is opened around it. */
  private write(statement: string, params: unknown[]): void {
    const prepared = this.statements[statement];
    if (!prepared) throw new Error(`no statement ${statement}`);
    this.transaction(() => {
      prepared.run(...params);
      this.writes += 1;
    });
  }

  /** A write that may find nothing to change: answers whether it changed a row. */
  private change(statement: string, params: unknown[]): boolean {
    const prepared = this.statements[statement];
    if (!prepared) throw new Error(`no statement ${statement}`);
    return this.transaction(() => {
      const changes = prepared.run(...params).changes;
      this.writes += 1;
      return changes > 0;
    });
  }

  private run(sql: string): void {
    this.db.prepare(sql).run();
    this.writes += 1;
  }

  private forget(): void {
    this.accounts.clear();
    this.users.clear();
    this.servers.clear();
    this.bots.clear();
    this.activity.clear();
    this.sessions.clear();
    this.sessionTokens.clear();
    this.signIns.length = 0;
    for (const records of Object.values(this.eventRecords)) records.clear();
    this.eventRuns.clear();
  }

  /** Reads every record into memory again (after a removal made in SQL alone). */
  reloadAll(): void {
    this.reload();
  }

  private reload(): void {
    this.forget();
    this.load();
  }

  /** Reads every record into memory; one that cannot be read is reported and skipped, never the whole store. */
  private load(): void {
    const rows = (sql: string) => this.db.prepare(sql).all() as Row[];
    const each = <T>(table: string, sql: string, from: (row: Row) => T, keep: (record: T, row: Row) => void) => {
      for (const row of rows(sql)) {
        try {
          keep(from(row), row);
        } catch (error) {
          const key = String(row.id ?? row.hash ?? row.seq ?? '?');
          this.report(`dev-service: skipped the ${table} record ${key} in ${this.file}: ${error instanceof Error ? error.message : String(error)}`);
        }
      }
    };
    const sequence = Number(this.setting('sequence') ?? '0');
    this.sequence = Number.isSafeInteger(sequence) ? sequence : 0;
    each('accounts', 'SELECT * FROM accounts', accountFrom, (account) => this.accounts.set(account.id, account));
    each('users', 'SELECT * FROM users', userFrom, (user) => this.users.set(user.id, user));
    for (const row of rows('SELECT user_id, device_id FROM user_devices')) {
      this.users.get(String(row.user_id))?.knownDevices.add(String(row.device_id));
    }
    each('servers', 'SELECT * FROM servers', serverFrom, (server) => this.servers.set(server.id, server));
    each('bots', 'SELECT * FROM bots', botFrom, (bot) => this.bots.set(bot.id, bot));
    each('activity', 'SELECT * FROM activity ORDER BY seq DESC', activityFrom, (event, row) => {
      this.activityOf(isText(row.account_id) ? row.account_id : null).push(event);
    });
    each('sessions', 'SELECT * FROM sessions', sessionFrom, (session) => {
      if (this.users.has(session.userId)) this.sessions.set(session.id, session);
    });
    each(
      'session_tokens',
      'SELECT * FROM session_tokens',
      (row) => ({
        hash: need(row.hash, (v): v is string => isText(v) && /^[0-9a-f]{64}$/.test(v), 'hash'),
        sessionId: need(row.session_id, isText, 'session_id'),
        retiredAt: need(row.retired_at, isNumberOrNull, 'retired_at'),
      }),
      ({ hash, sessionId, retiredAt }) => {
        if (this.sessions.has(sessionId)) this.sessionTokens.set(hash, { sessionId, retiredAt });
      },
    );
    each('sign_ins', 'SELECT * FROM sign_ins ORDER BY seq', signInFrom, (attempt) => this.signIns.push(attempt));
    for (const [kind, table] of Object.entries(EVENT_TABLES) as [EventRecordKind, string][]) {
      each(table, `SELECT * FROM ${table} ORDER BY seq`, eventRecordFrom, (record) => {
        if (this.accounts.has(record.accountId)) this.eventRecords[kind].set(record.id, { ...record, fields: this.addresses.open(record.fields) });
      });
    }
    each('event_runs', 'SELECT * FROM event_runs ORDER BY seq DESC', eventRunFrom, (run) => {
      if (this.accounts.has(run.accountId)) this.eventRunsOf(run.accountId).push(run);
    });
  }
}
