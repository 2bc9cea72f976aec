import type { PermissionKey } from '../auth/permissions.ts';

/** The records the store keeps, shared by the store and its parts. */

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

/** The records of the event screens, by the table that holds them. */
export type EventRecordKind = 'hunt' | 'giveaway' | 'pool';

/**
 * A hunt, giveaway or loot pool. The service reads only a few of its fields (the webhook, the pool's entries); the
 * rest is kept as the screen sent it.
 */
export interface EventRecord {
  readonly id: string;
  readonly accountId: string;
  /** Every field but the id. */
  fields: Record<string, unknown>;
}

/** One run of a hunt or giveaway. */
export interface EventRun {
  readonly id: string;
  readonly accountId: string;
  readonly kind: 'hunt' | 'giveaway';
  readonly refId: string;
  readonly createdAt: Millis;
  /** The run's other fields (status, loot, detail, winner, …). */
  fields: Record<string, unknown>;
}

/** Newest runs of hunts and giveaways kept per account. */
export const EVENT_RUNS_KEPT = 200;

/** Newest activity is kept up to this many events per account. */
export const ACTIVITY_KEPT = 500;
/** Oldest sign-in attempts are dropped beyond this many, so a flood of attempts cannot fill the disk. */
export const SIGN_INS_KEPT = 5000;

/** Where a record that cannot be read is reported (it is skipped, the rest is used). */
export type Report = (line: string) => void;

/** What the history store needs of the main store: its transactions and its ids. */
export interface HistoryHost {
  transaction<T>(fn: () => T): T;
  newId(prefix: string): string;
}
