import type { Clock } from '../clock.ts';
import type { Bot, BotLive, Millis, Store } from '../store.ts';

/** A change to one bot; fields left out stay as they are. */
export interface BotChange {
  readonly state?: string;
  readonly online?: boolean;
  readonly serverId?: string | null;
  readonly autoJoin?: boolean;
  readonly startRequested?: boolean;
  readonly startsAt?: Millis | null;
  /** Set on its own by a state change; give it to place the change at another time. */
  readonly lastStateAt?: Millis | null;
  readonly uptime7d?: number | null;
  readonly crashes24h?: number;
  readonly spawn?: string | null;
  readonly playerCount?: number | null;
  readonly detail?: string | null;
  readonly rawDetail?: string | null;
  /** Merged field by field into the players section. */
  readonly players?: Record<string, unknown>;
  /** Merged field by field into the game section. */
  readonly game?: Record<string, unknown>;
}

/** A change as the live feed carries it: only what changed. */
export interface InstanceDelta {
  serverId?: string | null;
  online?: boolean;
  sections?: {
    instance?: Record<string, unknown>;
    players?: Record<string, unknown>;
    game?: Record<string, unknown>;
  };
}

/** Where the fleet sends its live-feed messages (the hub of open sockets). */
export interface DeltaSink {
  publish(accountId: string | null, message: unknown): void;
}

const LIVE_FIELDS = ['spawn', 'playerCount', 'detail', 'rawDetail'] as const satisfies readonly (keyof BotLive)[];

function changedEntries(current: Record<string, unknown>, incoming: Record<string, unknown>): Record<string, unknown> {
  const changed: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(incoming)) {
    if (JSON.stringify(current[key]) !== JSON.stringify(value)) changed[key] = value;
  }
  return changed;
}

function isEmpty(record: Record<string, unknown>): boolean {
  return Object.keys(record).length === 0;
}

/**
 * Applies changes to bots the way the service learns them from the PCs: the record changes, the account's
 * activity and crash figures follow, and the live feed gets a delta with just what changed.
 */
export class Fleet {
  constructor(
    private readonly store: Store,
    private readonly sink: DeltaSink,
    private readonly clock: Clock,
  ) {}

  /** Applies the change and answers the delta that was sent (null when nothing changed). */
  change(bot: Bot, change: BotChange, by = ''): InstanceDelta | null {
    return this.store.transaction(() => this.applyChange(bot, change, by));
  }

  private applyChange(bot: Bot, change: BotChange, by: string): InstanceDelta | null {
    const now = this.clock.now();
    const delta: InstanceDelta = {};
    const instance: Record<string, unknown> = {};

    if (change.state !== undefined && change.state !== bot.state) {
      bot.state = change.state;
      bot.lastStateAt = now;
      instance.state = change.state;
      this.store.addActivity(bot.accountId, { botId: bot.id, at: now, kind: 'state', detail: change.state, by: '' });
      if (change.state === 'crashed') this.countCrash(bot);
    }
    if (change.online !== undefined && change.online !== bot.online) {
      bot.online = change.online;
      delta.online = change.online;
      const kind = change.online ? 'online' : 'offline';
      this.store.addActivity(bot.accountId, { botId: bot.id, at: now, kind, detail: '', by: '' });
    }
    if (change.serverId !== undefined && change.serverId !== bot.serverId) {
      bot.serverId = change.serverId;
      delta.serverId = change.serverId;
      const server = change.serverId === null ? undefined : this.store.servers.get(change.serverId);
      const detail = server ? `was put on ${server.name}` : 'was taken off its server';
      this.store.addActivity(bot.accountId, { botId: bot.id, at: now, kind: 'assigned', detail, by });
    }
    for (const field of LIVE_FIELDS) {
      const value = change[field];
      if (value !== undefined && value !== bot.live[field]) {
        Object.assign(bot.live, { [field]: value });
        instance[field] = value;
      }
    }
    if (change.autoJoin !== undefined) bot.autoJoin = change.autoJoin;
    if (change.startRequested !== undefined) bot.startRequested = change.startRequested;
    if (change.startsAt !== undefined) bot.startsAt = change.startsAt;
    if (change.lastStateAt !== undefined) bot.lastStateAt = change.lastStateAt;
    if (change.uptime7d !== undefined) bot.uptime7d = change.uptime7d;
    if (change.crashes24h !== undefined) bot.crashes24h = change.crashes24h;

    const sections: NonNullable<InstanceDelta['sections']> = {};
    if (!isEmpty(instance)) sections.instance = instance;
    if (change.players) {
      const players = changedEntries(bot.players, change.players);
      if (!isEmpty(players)) {
        Object.assign(bot.players, players);
        sections.players = players;
      }
    }
    if (change.game) {
      const game = changedEntries(bot.game, change.game);
      if (!isEmpty(game)) {
        Object.assign(bot.game, game);
        sections.game = game;
      }
    }
    if (!isEmpty(sections)) delta.sections = sections;
    this.store.saveBot(bot);
    if (isEmpty(delta as Record<string, unknown>)) return null;

    // Sent once the change is committed: the feed never shows what a rollback took back.
    const accountId = bot.accountId;
    this.store.afterCommit(() => this.sink.publish(accountId, { t: 'delta', instances: { [bot.id]: delta } }));
    return delta;
  }

  private countCrash(bot: Bot): void {
    bot.crashes24h += 1;
    const account = bot.accountId === null ? undefined : this.store.accounts.get(bot.accountId);
    if (!account || account.crashesHourly.length === 0) return;
    const last = account.crashesHourly.length - 1;
    account.crashesHourly[last] = (account.crashesHourly[last] ?? 0) + 1;
    this.store.saveAccount(account);
  }
}
