import type { PermissionKey } from './auth/permissions.ts';

/** Times are kept as milliseconds since the epoch and leave the service as ISO texts. */
export type Millis = number;

export interface Account {
  readonly id: string;
  name: string;
  plan: string;
  /** End of the plan; null for no end. */
  planEndsAt: Millis | null;
  maxInstances: number;
  maxUsers: number;
  disabled: boolean;
  /** Crash counts per hour over the last 24 hours, oldest first. */
  crashesHourly: (number | null)[];
  /** Uptime percent per day over the last 7 days, oldest first. */
  uptimeDaily: (number | null)[];
}

export interface User {
  readonly id: string;
  readonly username: string;
  /** null for an operator of the service. */
  readonly accountId: string | null;
  readonly admin: boolean;
  readonly owner: boolean;
  permissions: PermissionKey[];
  serverIds: string[] | null;
  disabled: boolean;
  /** SHA-256 of the user's token; the token itself is never kept. */
  tokenHash: Buffer;
  /** Device ids this user has signed in from, to mark sign-ins from new devices. */
  readonly knownDevices: Set<string>;
}

export interface Server {
  readonly id: string;
  readonly accountId: string;
  name: string;
  map: string | null;
  nitradoServiceId: number | null;
  nitradoStatus: string | null;
}

/** Live fields of a bot as its PC reports them. */
export interface BotLive {
  spawn: string | null;
  playerCount: number | null;
  detail: string | null;
  rawDetail: string | null;
}

export interface Bot {
  readonly id: string;
  /** null while the bot waits in the operators' pool. */
  accountId: string | null;
  serverId: string | null;
  state: string;
  /** Its PC is connected to the service. */
  online: boolean;
  autoJoin: boolean;
  startRequested: boolean;
  startsAt: Millis | null;
  lastStateAt: Millis | null;
  uptime7d: number | null;
  crashes24h: number;
  /** The PC that runs it and the Windows user on it that this bot is (operators see them). */
  machine: string;
  windowsUser: string;
  live: BotLive;
  players: Record<string, unknown>;
  game: Record<string, unknown>;
}

export interface ActivityEvent {
  readonly id: string;
  readonly botId: string;
  readonly at: Millis;
  readonly kind: string;
  readonly detail: string;
  readonly by: string;
}

export interface Session {
  readonly id: string;
  readonly userId: string;
  readonly createdAt: Millis;
  readonly expiresAt: Millis;
  revoked: boolean;
}

/** One token of a session. A refresh retires the old token, which keeps working for a short grace time. */
export interface SessionToken {
  readonly sessionId: string;
  retiredAt: Millis | null;
}

export interface SignInAttempt {
  readonly id: string;
  readonly at: Millis;
  readonly accountId: string | null;
  readonly username: string;
  readonly deviceName: string | null;
  readonly deviceId: string | null;
  readonly newDevice: boolean;
  /** Already shortened: the end of the address is hidden. */
  readonly ip: string | null;
  readonly ok: boolean;
  readonly reason: string | null;
}

const POOL_KEY = '';

/** Newest activity is kept up to this many events per account. */
export const ACTIVITY_KEPT = 500;

/** All state of the service, in memory. */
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
  private sequence = 0;

  /** Empties the store (the test-mode reset fills it again). */
  clear(): void {
    this.accounts.clear();
    this.users.clear();
    this.servers.clear();
    this.bots.clear();
    this.activity.clear();
    this.sessions.clear();
    this.sessionTokens.clear();
    this.signIns.length = 0;
  }

  /** A new opaque id with a readable prefix. */
  newId(prefix: string): string {
    this.sequence += 1;
    return `${prefix}_${this.sequence.toString(36).padStart(6, '0')}`;
  }

  /**
   * Marks an id made by an earlier run as taken (records restored from a file), so `newId` never hands it out
   * again: a new session with the id of a restored one would take over that session's tokens.
   */
  reserveId(id: string): void {
    const number = Number.parseInt(id.slice(id.lastIndexOf('_') + 1), 36);
    if (Number.isSafeInteger(number) && number > this.sequence) this.sequence = number;
  }

  userByName(username: string): User | undefined {
    const wanted = username.toLowerCase();
    for (const user of this.users.values()) {
      if (user.username === wanted) return user;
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
    const stored: ActivityEvent = { id: this.newId('act'), ...event };
    const list = this.activityOf(accountId);
    list.unshift(stored);
    if (list.length > ACTIVITY_KEPT) list.length = ACTIVITY_KEPT;
    return stored;
  }
}
