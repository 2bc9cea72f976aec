import type { Clock } from '../clock.ts';
import type { SecretBox } from '../secrets/secret-box.ts';
import type { ApiKeyRecord, ApiWebhookRecord } from '../store/api.ts';
import type { Store } from '../store.ts';
import { EVENT_SCOPES } from './api-scopes.ts';
import { eventOfBoss, eventOfMove, eventsOfCall, eventsOfLog, type GameEvent } from './game-events.ts';
import { DELIVERY_DEADLINE_MS, DELIVERY_TEXTS, type DeliveryResult } from './webhook-delivery.ts';

/** How often new game events are read from the store. */
export const WEBHOOK_POLL_MS = 2_000;
/** Failed deliveries in a row after which a webhook is paused. */
export const PAUSE_AFTER_FAILURES = 20;
/** Deliveries on their way at once, over every webhook: a slow receiver can hold only a few sockets. */
export const MAX_IN_FLIGHT = 4;
/**
 * Deliveries of one account on their way at once: its share of the slots, so an account whose receivers are slow
 * never holds up the others' deliveries.
 */
export const MAX_IN_FLIGHT_PER_ACCOUNT = MAX_IN_FLIGHT / 2;
/** How long one attempt may take in all before it counts as failed (and is tried again as any failure is). */
export const ATTEMPT_DEADLINE_MS = DELIVERY_DEADLINE_MS;
/** Events waiting per webhook; beyond it new ones are dropped (and said so), so memory stays bounded. */
export const MAX_WAITING_PER_WEBHOOK = 100;
/** Waits before the second and third try of one event; there is no fourth. */
export const RETRY_DELAYS_MS = [10_000, 60_000] as const;
/** Entries read per poll; the rest waits for the next one. */
const READ_BATCH = 500;

export const DISPATCH_TEXTS = {
  paused: (error: string) => `Paused after ${PAUSE_AFTER_FAILURES} failed deliveries in a row. Last: ${error}`,
  dropped: 'Some events were dropped: too many were waiting for this address.',
  noSecret: "This webhook's secret can't be read any more. Remove it and add it again.",
} as const;

/** Sends one attempt; `signal` aborts when the attempt's deadline has passed. */
export type Deliver = (url: string, secret: string, event: string, data: unknown, signal: AbortSignal) => Promise<DeliveryResult>;

interface Job {
  readonly hookId: string;
  readonly accountId: string;
  readonly event: string;
  readonly data: unknown;
  readonly attempt: number;
}

/**
 * Sends the game events the store records to the webhooks that asked for them. It reads what is new on a timer
 * (log entries, calls made with keys, players joining and leaving), so nothing that records game events needs to
 * know about webhooks, and request handling never waits for a delivery. Deliveries run a few at a time, each
 * account within its share of them and each attempt within its deadline; each event is tried at most three times,
 * and a webhook that fails
 * `PAUSE_AFTER_FAILURES` times in a row is paused with the reason.
 */
export class WebhookDispatcher {
  private timer: NodeJS.Timeout | null = null;
  private readonly retries = new Set<NodeJS.Timeout>();
  private logSeq = 0;
  private callSeq = 0;
  private readonly movesAfter = new Map<string, number>();
  /** The last state seen of each boss timer, by account, server and boss; a change is an event. */
  private readonly bosses = new Map<string, string>();
  /** Where an account's moves are read from when it has had no webhook so far. */
  private lastPollAt = 0;
  private readonly waiting: Job[] = [];
  private inFlight = 0;
  /** Deliveries on their way, by account. */
  private readonly inFlightOf = new Map<string, number>();
  private stopped = false;

  constructor(
    private readonly store: Store,
    private readonly clock: Clock,
    private readonly box: SecretBox,
    private readonly deliver: Deliver,
  ) {}

  /** Starts from what is in the store now: history is never replayed to webhooks. */
  start(): void {
    if (this.timer) return;
    this.stopped = false;
    const newest = this.store.api.newestSeqs();
    this.logSeq = newest.log;
    this.callSeq = newest.call;
    this.movesAfter.clear();
    this.bosses.clear();
    for (const accountId of this.store.accounts.keys()) this.bossChanges(accountId, this.clock.now(), () => null);
    this.lastPollAt = this.clock.now();
    this.timer = setInterval(() => this.poll(), WEBHOOK_POLL_MS);
    this.timer.unref();
  }

  stop(): void {
    this.stopped = true;
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
    for (const retry of this.retries) clearTimeout(retry);
    this.retries.clear();
    this.waiting.length = 0;
  }

  /** Deliveries waiting or on their way (tests and the README's figures). */
  pending(): number {
    return this.waiting.length + this.inFlight;
  }

  /** Reads what happened since the last poll and queues it for the webhooks that want it. */
  poll(): void {
    const hooks = this.store.api.activeWebhooks().map((entry) => entry.hook);
    const accounts = new Set(hooks.map((hook) => hook.accountId));
    const serverName = (id: string) => this.store.servers.get(id)?.name ?? null;
    const events: GameEvent[] = [];
    // A store emptied behind our back (the tests' reset) numbers its rows from the start again.
    const newest = this.store.api.newestSeqs();
    this.logSeq = Math.min(this.logSeq, newest.log);
    this.callSeq = Math.min(this.callSeq, newest.call);

    const logs = this.store.api.logsAfter(this.logSeq, READ_BATCH);
    for (const row of logs) if (accounts.has(row.accountId)) events.push(...eventsOfLog(row, serverName));
    this.logSeq = logs.at(-1)?.seq ?? this.logSeq;

    const calls = this.store.api.callsAfter(this.callSeq, READ_BATCH);
    for (const { call } of calls) if (accounts.has(call.accountId)) events.push(...eventsOfCall(call, serverName));
    this.callSeq = calls.at(-1)?.seq ?? this.callSeq;

    const now = this.clock.now();
    for (const accountId of accounts) {
      const after = this.movesAfter.get(accountId) ?? this.lastPollAt;
      const moves = this.store.api.playerMoves(accountId, after, now, READ_BATCH);
      for (const move of moves) events.push(eventOfMove(accountId, move, serverName));
      this.movesAfter.set(accountId, moves.length === READ_BATCH ? (moves.at(-1)?.lastSeen ?? now) : now);
    }
    // Every account's timers are followed, so a webhook made later does not hear of an old change as new.
    for (const accountId of this.store.accounts.keys()) events.push(...this.bossChanges(accountId, now, serverName));
    for (const accountId of this.movesAfter.keys()) if (!accounts.has(accountId)) this.movesAfter.delete(accountId);
    this.lastPollAt = now;

    const allowed = this.keyRules(hooks);
    for (const event of events) {
      for (const hook of hooks) {
        const wanted = hook.accountId === event.accountId && hook.events.includes(event.event) && event.at >= (hook.createdAt ?? 0) && allowed(hook, event);
        if (wanted) this.enqueue(hook, { hookId: hook.id, accountId: hook.accountId, event: event.event, data: event.data, attempt: 1 });
      }
    }
    this.pump();
  }

  private bossChanges(accountId: string, now: number, serverName: (id: string) => string | null): GameEvent[] {
    const events: GameEvent[] = [];
    for (const boss of this.store.community.bossesOf(accountId)) {
      const id = `${accountId}|${boss.serverId}|${boss.boss}`;
      const before = this.bosses.get(id);
      this.bosses.set(id, boss.status);
      if (before !== undefined && before !== boss.status) events.push(eventOfBoss(accountId, boss, now, serverName));
    }
    return events;
  }

  /**
   * A webhook made through a key gets no more than the key may see: events on its servers (an event about no server,
   * a points change, when the player was seen on one of them), within its event scopes, and nothing while the key is
   * off or gone. Webhooks made in the app get everything they asked for.
   */
  private keyRules(hooks: readonly ApiWebhookRecord[]): (hook: ApiWebhookRecord, event: GameEvent) => boolean {
    const keys = new Map<string, ApiKeyRecord>();
    for (const accountId of new Set(hooks.filter((hook) => hook.keyId !== undefined).map((hook) => hook.accountId))) {
      for (const key of this.store.api.keysOf(accountId)) keys.set(key.id, key);
    }
    return (hook, event) => {
      if (hook.keyId === undefined) return true;
      const key = keys.get(hook.keyId);
      if (!key || key.disabled || !key.scopes.includes('webhooks')) return false;
      const scope = EVENT_SCOPES[event.event];
      if (scope !== undefined && !key.scopes.includes(scope)) return false;
      if (key.serverIds === null) return true;
      const serverId = event.data.serverId;
      if (typeof serverId === 'string') return key.serverIds.includes(serverId);
      const xuid = event.data.xuid;
      return typeof xuid === 'string' && this.store.players.player(event.accountId, `x:${xuid}`, key.serverIds) !== null;
    };
  }

  private enqueue(hook: ApiWebhookRecord, job: Job): void {
    if (this.waiting.filter((entry) => entry.hookId === hook.id).length >= MAX_WAITING_PER_WEBHOOK) {
      this.update(job, (fresh) => {
        fresh.lastError = DISPATCH_TEXTS.dropped;
      });
      return;
    }
    this.waiting.push(job);
  }

  /**
   * The next job to send: the oldest of the account with the fewest deliveries on their way, among the accounts
   * still below their share. Removes it from the queue; null when no account may send now.
   */
  private nextJob(): Job | null {
    let best = -1;
    let fewest = MAX_IN_FLIGHT_PER_ACCOUNT;
    for (const [index, job] of this.waiting.entries()) {
      const busy = this.inFlightOf.get(job.accountId) ?? 0;
      if (busy < fewest) {
        best = index;
        fewest = busy;
        if (busy === 0) break;
      }
    }
    return best < 0 ? null : (this.waiting.splice(best, 1)[0] ?? null);
  }

  private pump(): void {
    while (!this.stopped && this.inFlight < MAX_IN_FLIGHT) {
      const job = this.nextJob();
      if (!job) return;
      const found = this.store.api.webhook(job.accountId, job.hookId);
      // Removed or paused since it was queued: the event is not sent.
      if (!found || found.hook.disabled) continue;
      const secret = this.box.open(found.secretSealed);
      this.inFlight += 1;
      this.inFlightOf.set(job.accountId, (this.inFlightOf.get(job.accountId) ?? 0) + 1);
      void this.attempt(found.hook.url, secret, job).then((result) => {
        this.inFlight -= 1;
        const busy = (this.inFlightOf.get(job.accountId) ?? 1) - 1;
        if (busy > 0) this.inFlightOf.set(job.accountId, busy);
        else this.inFlightOf.delete(job.accountId);
        if (!this.stopped) this.settle(job, result);
        this.pump();
      });
    }
  }

  /** One attempt within its deadline: past it, the attempt is ended and counts as failed. */
  private attempt(url: string, secret: string | null, job: Job): Promise<DeliveryResult> {
    if (secret === null) return Promise.resolve({ ok: false, error: DISPATCH_TEXTS.noSecret });
    const abort = new AbortController();
    return new Promise<DeliveryResult>((resolve) => {
      const deadline = setTimeout(() => {
        abort.abort();
        resolve({ ok: false, error: DELIVERY_TEXTS.tooSlow(ATTEMPT_DEADLINE_MS) });
      }, ATTEMPT_DEADLINE_MS);
      deadline.unref();
      this.deliver(url, secret, job.event, job.data, abort.signal)
        .catch((error: unknown): DeliveryResult => ({ ok: false, error: `The delivery failed: ${error instanceof Error ? error.message : String(error)}` }))
        .then((result) => {
          clearTimeout(deadline);
          resolve(result);
        }, () => undefined);
    });
  }

  private settle(job: Job, result: DeliveryResult): void {
    const hook = this.update(job, (fresh) => {
      // Paused meanwhile (by the count or by the owner): deliveries that were already on their way change nothing.
      if (fresh.disabled) return;
      if (result.ok) {
        fresh.failures = 0;
        fresh.lastError = null;
        return;
      }
      fresh.failures += 1;
      fresh.lastError = result.error;
      if (fresh.failures >= PAUSE_AFTER_FAILURES) {
        fresh.disabled = true;
        fresh.lastError = DISPATCH_TEXTS.paused(result.error);
      }
    });
    const delay = RETRY_DELAYS_MS[job.attempt - 1];
    if (result.ok || !hook || hook.disabled || delay === undefined) return;
    const retry = setTimeout(() => {
      this.retries.delete(retry);
      this.waiting.push({ ...job, attempt: job.attempt + 1 });
      this.pump();
    }, delay);
    retry.unref();
    this.retries.add(retry);
  }

  /** Changes the webhook as stored now (it may have been changed or removed meanwhile); answers it, or null. */
  private update(job: Job, change: (hook: ApiWebhookRecord) => void): ApiWebhookRecord | null {
    const found = this.store.api.webhook(job.accountId, job.hookId);
    if (!found) return null;
    const before = JSON.stringify(found.hook);
    change(found.hook);
    if (JSON.stringify(found.hook) !== before) this.store.api.saveWebhook(found.hook);
    return found.hook;
  }
}
