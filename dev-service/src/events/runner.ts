import type { Clock } from '../clock.ts';
import type { DiscordPoster } from '../discord/discord-poster.ts';
import { parseDiscordWebhook } from '../discord/webhook-address.ts';
import type { Random } from '../random.ts';
import type { EventRecord, EventRun, Store } from '../store.ts';
import { drawEntries } from './loot-draw.ts';
import { nextRunAfter, type ScheduleFields } from './schedule.ts';

/** How long a bot takes to place a hunt's loot (the run shows "Running" meanwhile). */
export const HUNT_PLACING_MS = 60_000;
/** Chance per tick, per server it is open on, that a simulated player types /enter. */
const ENTER_CHANCE = 0.35;
const MINUTE = 60_000;

export const RUN_TEXTS = {
  noPool: 'No loot pool is picked, so there was nothing to give. Pick a pool.',
  poolGone: 'Its loot pool was deleted, so there was nothing to give. Pick another pool.',
  emptyPool: 'Its loot pool has no entries, so there was nothing to give.',
  noAreas: 'It has no areas to hide the loot in. Add at least one area.',
  noServer: 'Its server is no longer on the account.',
  noBot: (server: string) => `No bot is running on ${server}, so nothing was hidden.`,
  noBots: 'No bot was running on its servers, so it did not open.',
  hidden: (area: string) => `Hidden in ${area}.`,
  nobody: 'Nobody entered.',
  won: (name: string) => `${name} won.`,
} as const;

const ENTRANT_NAMES = ['Ragnar', 'Astrid', 'Bjorn', 'Sigrid', 'Leif', 'Freya', 'Ivar', 'Thyra', 'Ulf', 'Ylva', 'Eirik', 'Hilda'];

interface PoolEntry {
  readonly name: string;
  readonly weight: number;
  readonly items: readonly { readonly qty: number }[];
}

/** A pool entry in words: "200 Metal Ingot" for one item of many, else the entry's name. */
function entryText(entry: PoolEntry): string {
  const only = entry.items.length === 1 ? entry.items[0] : undefined;
  return only !== undefined && only.qty > 1 ? `${only.qty.toLocaleString('en-US')} ${entry.name}` : entry.name;
}

const round1 = (value: number) => Math.round(value * 10) / 10;

/**
 * Carries out hunts and giveaways the way the bots would: on their schedules (on the service's clock, so test mode
 * can move it) and on demand. A run draws from its pool with the weighted rule, a hunt hides its loot and posts a
 * rough spot, a giveaway opens, gathers /enter from simulated players, closes and picks one winner. Every run is in
 * the events feed and the logs.
 */
export class EventRunner {
  private timer: NodeJS.Timeout | null = null;

  constructor(
    private readonly store: Store,
    private readonly clock: Clock,
    private readonly random: Random,
    private readonly discord: DiscordPoster | null = null,
  ) {}

  start(intervalMs = 1000): void {
    this.timer ??= setInterval(() => this.tick(), intervalMs);
    this.timer.unref();
  }

  stop(): void {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
  }

  /** Fires what is due, finishes hunts that were placed and closes giveaways whose time is up. */
  tick(): void {
    const now = this.clock.now();
    for (const kind of ['hunt', 'giveaway'] as const) {
      for (const record of [...this.store.eventRecords[kind].values()]) {
        const next = typeof record.fields.nextRunAt === 'string' ? Date.parse(record.fields.nextRunAt) : Number.NaN;
        if (record.fields.enabled === true && next <= now) this.run(kind, record, 'schedule');
      }
    }
    for (const runs of this.store.eventRuns.values()) {
      for (const run of runs) {
        if (run.fields.status === 'running' && run.kind === 'hunt' && now - run.createdAt >= HUNT_PLACING_MS) this.finishHunt(run);
        if (run.fields.status === 'open' && run.kind === 'giveaway') this.followGiveaway(run, now);
      }
    }
  }

  /** Starts one run now; answers the run as recorded. */
  run(kind: 'hunt' | 'giveaway', record: EventRecord, by: string): EventRun {
    const now = this.clock.now();
    return this.store.transaction(() => {
      const fields: Record<string, unknown> = { ...record.fields, lastRunAt: new Date(now).toISOString() };
      if (fields.enabled === true) fields.nextRunAt = new Date(nextRunAfter(record.fields as unknown as ScheduleFields, now)).toISOString();
      this.store.saveEventRecord(kind, { ...record, fields });
      const run = kind === 'hunt' ? this.startHunt(record, now) : this.openGiveaway(record, now);
      this.log(run, record, by);
      return run;
    });
  }

  /** The pool's entries, or why there is nothing to give. */
  private poolOf(record: EventRecord): { entries: PoolEntry[] } | { failure: string } {
    const poolId = record.fields.poolId;
    if (typeof poolId !== 'string') return { failure: RUN_TEXTS.noPool };
    const pool = this.store.eventRecords.pool.get(poolId);
    if (!pool || pool.accountId !== record.accountId) return { failure: RUN_TEXTS.poolGone };
    const entries = Array.isArray(pool.fields.entries) ? (pool.fields.entries as PoolEntry[]) : [];
    if (entries.length === 0) return { failure: RUN_TEXTS.emptyPool };
    return { entries };
  }

  private lootText(entries: readonly PoolEntry[], rolls: unknown): string {
    const picks = typeof rolls === 'number' ? rolls : 1;
    return drawEntries(entries, picks, () => this.random.next()).map(entryText).join(', ');
  }

  private failed(record: EventRecord, kind: 'hunt' | 'giveaway', now: number, detail: string, extra: Record<string, unknown> = {}): EventRun {
    return this.store.addEventRun({ accountId: record.accountId, kind, refId: record.id, createdAt: now, fields: { status: 'failed', detail, ...extra } });
  }

  private startHunt(record: EventRecord, now: number): EventRun {
    const nowhere = { lat: null, lon: null };
    const pool = this.poolOf(record);
    if ('failure' in pool) return this.failed(record, 'hunt', now, pool.failure, nowhere);
    const areas = Array.isArray(record.fields.areas) ? (record.fields.areas as { name: string; lat: number; lon: number; radius: number }[]) : [];
    if (areas.length === 0) return this.failed(record, 'hunt', now, RUN_TEXTS.noAreas, nowhere);
    const server = this.store.servers.get(String(record.fields.serverId));
    if (!server || server.accountId !== record.accountId) return this.failed(record, 'hunt', now, RUN_TEXTS.noServer, nowhere);
    const botRunning = [...this.store.bots.values()].some((bot) => bot.serverId === server.id && bot.state === 'running');
    if (!botRunning) return this.failed(record, 'hunt', now, RUN_TEXTS.noBot(server.name), nowhere);
    return this.store.addEventRun({
      accountId: record.accountId, kind: 'hunt', refId: record.id, createdAt: now,
      fields: { status: 'running', lat: null, lon: null, loot: this.lootText(pool.entries, record.fields.rolls) },
    });
  }

  /** The bot found open ground: the spot, and the rough one posted to Discord. */
  private finishHunt(run: EventRun): void {
    const record = this.store.eventRecords.hunt.get(run.refId);
    const areas = (record?.fields.areas ?? []) as { name: string; lat: number; lon: number; radius: number }[];
    const area = areas.length > 0 ? this.random.pick(areas) : { name: 'its area', lat: 50, lon: 50, radius: 1 };
    const angle = this.random.next() * 2 * Math.PI;
    const distance = Math.sqrt(this.random.next()) * area.radius;
    const lat = round1(area.lat + Math.sin(angle) * distance);
    const lon = round1(area.lon + Math.cos(angle) * distance);
    const hint = typeof record?.fields.hintRadius === 'number' ? record.fields.hintRadius : 3;
    const off = () => (this.random.next() * 2 - 1) * hint;
    const hintLat = Math.round(lat + off());
    const hintLon = Math.round(lon + off());
    const exact = hint === 0;
    run.fields = {
      ...run.fields, status: 'done', lat, lon,
      hintLat: exact ? lat : hintLat, hintLon: exact ? lon : hintLon,
      detail: RUN_TEXTS.hidden(area.name === '' ? 'an area' : area.name),
    };
    this.store.saveEventRun(run);
    if (record) {
      this.post(record, { content: `Scavenger hunt ${String(record.fields.name)}: loot is hidden near ${String(run.fields.hintLat)}, ${String(run.fields.hintLon)}.` });
      this.log(run, record, 'bot');
    }
  }

  private serversOpenOn(record: EventRecord): string[] {
    const ids = Array.isArray(record.fields.serverIds) ? (record.fields.serverIds as string[]) : this.store.serversOf(record.accountId).map((server) => server.id);
    return ids.filter((id) => [...this.store.bots.values()].some((bot) => bot.accountId === record.accountId && bot.serverId === id && bot.state === 'running'));
  }

  private openGiveaway(record: EventRecord, now: number): EventRun {
    const pool = this.poolOf(record);
    if ('failure' in pool) return this.failed(record, 'giveaway', now, pool.failure);
    const servers = this.serversOpenOn(record);
    if (servers.length === 0) return this.failed(record, 'giveaway', now, RUN_TEXTS.noBots);
    const minutes = typeof record.fields.openMinutes === 'number' ? record.fields.openMinutes : 10;
    this.post(record, { content: `Giveaway ${String(record.fields.name)} is open for ${minutes} min: type /enter in game.` });
    return this.store.addEventRun({
      accountId: record.accountId, kind: 'giveaway', refId: record.id, createdAt: now,
      fields: { status: 'open', entries: 0, endsAt: new Date(now + minutes * MINUTE).toISOString(), servers, entrants: [] },
    });
  }

  /** Simulated players type /enter while it is open; once the time is up one of them wins. */
  private followGiveaway(run: EventRun, now: number): void {
    const servers = (run.fields.servers ?? []) as string[];
    const entrants = [...((run.fields.entrants ?? []) as { name: string; serverId: string }[])];
    const endsAt = Date.parse(String(run.fields.endsAt));
    if (now < endsAt) {
      for (const serverId of servers) {
        const free = ENTRANT_NAMES.filter((name) => !entrants.some((entrant) => entrant.name === name));
        if (free.length > 0 && this.random.chance(ENTER_CHANCE)) entrants.push({ name: this.random.pick(free), serverId });
      }
      if (entrants.length !== (run.fields.entries as number)) {
        run.fields = { ...run.fields, entrants, entries: entrants.length };
        this.store.saveEventRun(run);
      }
      return;
    }
    const record = this.store.eventRecords.giveaway.get(run.refId);
    const { entrants: _kept, servers: _open, ...shown } = run.fields;
    if (entrants.length === 0) {
      run.fields = { ...shown, status: 'done', entries: 0, detail: RUN_TEXTS.nobody };
    } else {
      const pool = record ? this.poolOf(record) : { failure: RUN_TEXTS.poolGone };
      if ('failure' in pool) {
        run.fields = { ...shown, status: 'failed', entries: entrants.length, detail: pool.failure };
      } else {
        const winner = this.random.pick(entrants);
        run.fields = { ...shown, status: 'done', entries: entrants.length, winner, loot: this.lootText(pool.entries, record?.fields.rolls), detail: RUN_TEXTS.won(winner.name) };
      }
    }
    this.store.saveEventRun(run);
    if (record) {
      if (run.fields.winner) this.post(record, { content: `Giveaway ${String(record.fields.name)}: ${(run.fields.winner as { name: string }).name} won ${String(run.fields.loot)}.` });
      this.log(run, record, 'bot');
    }
  }

  private log(run: EventRun, record: EventRecord, by: string): void {
    const serverId = run.kind === 'hunt' ? String(record.fields.serverId ?? '') : ((run.fields.winner as { serverId?: string } | undefined)?.serverId ?? '');
    this.store.logs.add({
      accountId: record.accountId, type: 'event', at: this.clock.now(), serverId, by,
      data: { kind: run.kind, name: record.fields.name, status: run.fields.status, detail: run.fields.detail ?? run.fields.loot ?? '', runId: run.id },
    });
  }

  /** Posts to the event's Discord webhook, if it has one; a post that fails changes nothing about the run. */
  private post(record: EventRecord, body: { content: string }): void {
    const address = typeof record.fields.webhookUrl === 'string' ? parseDiscordWebhook(record.fields.webhookUrl) : null;
    if (!address || !this.discord) return;
    this.discord.post(address, { ...body, allowed_mentions: { parse: [] } }).catch(() => undefined);
  }
}
