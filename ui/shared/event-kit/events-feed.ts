import type { EventRun } from './event-run.ts';

/** A record of the feed that this kit does not read into (hunts, giveaways: their screens type them). */
export interface EventRecord {
  readonly id: string;
  readonly name: string;
  /** Given only to users who may edit events; others see `webhookSet`. */
  readonly webhookUrl?: string | null;
  readonly webhookSet?: boolean;
}

export interface FeedPool {
  readonly id: string;
  readonly name: string;
  readonly entries: readonly unknown[];
}

export interface FeedServer {
  readonly id: string;
  readonly name: string;
}

/** The answer of GET /account/events: what the hunt, giveaway and loot pool screens show. */
export interface EventsFeedAnswer<Hunt = EventRecord, Giveaway = EventRecord, Pool = FeedPool> {
  readonly hunts: readonly Hunt[];
  readonly giveaways: readonly Giveaway[];
  readonly pools: readonly Pool[];
  readonly runs: readonly EventRun[];
  readonly servers: readonly FeedServer[];
}

export const eventsFeedPath = '/account/events';
/** The feed is fetched again this often while its screen is open. */
export const eventsFeedPollMs = 20_000;
