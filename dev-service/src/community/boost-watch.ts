import type { Deps } from '../deps.ts';
import { parseDiscordWebhook } from '../discord/webhook-address.ts';
import { readBoost, type BoostFields } from '../routes/boosts.ts';
import { storedEconomy } from '../routes/economy.ts';
import type { Store } from '../store.ts';
import { boostActive } from './boost-times.ts';

/** How often boosts are looked at for a start or an end. */
export const BOOST_WATCH_MS = 15_000;

const boostsOf = (store: Store, accountId: string): (BoostFields & { id: string })[] =>
  store.community.boosts(accountId).flatMap((stored) => {
    const boost = readBoost(stored.fields);
    return boost ? [{ ...boost, id: stored.id }] : [];
  });

/** The boost that counts for playtime points earned on the server now: the biggest one running there, or null. */
export function runningBoost(store: Store, accountId: string, serverId: string, now: number): { name: string; multiplier: number } | null {
  const { timezone } = storedEconomy({ store }, accountId).settings;
  let best: { name: string; multiplier: number } | null = null;
  for (const boost of boostsOf(store, accountId)) {
    if (boost.serverIds !== null && !boost.serverIds.includes(serverId)) continue;
    if (boostActive(boost, now, timezone) && boost.multiplier > (best?.multiplier ?? 1)) best = { name: boost.name, multiplier: boost.multiplier };
  }
  return best;
}

/** "Weekend boost is on: 2x Points for playtime." */
export function boostStartText(name: string, multiplier: number, currency: string): string {
  return `${name} is on: ${multiplier}x ${currency} for playtime.`;
}

export function boostEndText(name: string): string {
  return `${name} is over.`;
}

/**
 * Starts and ends of boosts, on the service's clock: a boost that began or stopped running since the last look is
 * announced in game (the bots say it; here a reported line) and posted to its Discord webhook, when it asks to be.
 * The first look only learns what runs, so a restart announces nothing twice.
 */
export class BoostWatch {
  private readonly running = new Map<string, boolean>();
  private timer: NodeJS.Timeout | null = null;

  constructor(
    private readonly deps: Pick<Deps, 'store' | 'clock' | 'discord'>,
    private readonly report: (line: string) => void = (line) => console.log(line),
  ) {}

  /** One look at every account's boosts; answers what it announced, once the Discord posts it made are settled. */
  async tick(): Promise<string[]> {
    const { store, clock } = this.deps;
    const now = clock.now();
    const posts: Promise<unknown>[] = [];
    const announced: string[] = [];
    const seen = new Set<string>();
    for (const accountId of store.accounts.keys()) {
      const boosts = boostsOf(store, accountId);
      if (boosts.length === 0) continue;
      const { timezone, currency } = storedEconomy({ store }, accountId).settings;
      for (const boost of boosts) {
        seen.add(boost.id);
        const active = boostActive(boost, now, timezone);
        const before = this.running.get(boost.id);
        this.running.set(boost.id, active);
        if (before === undefined || before === active || !boost.announce) continue;
        const text = active ? boostStartText(boost.name, boost.multiplier, currency) : boostEndText(boost.name);
        announced.push(text);
        this.report(`dev-service: the bots say in game: ${text}`);
        const address = boost.webhookUrl === null ? null : parseDiscordWebhook(boost.webhookUrl);
        if (address) posts.push(this.deps.discord.post(address, { content: text, allowed_mentions: { parse: [] } }).catch(() => undefined));
      }
    }
    for (const id of [...this.running.keys()]) if (!seen.has(id)) this.running.delete(id);
    await Promise.all(posts);
    return announced;
  }

  start(): void {
    if (this.timer) return;
    void this.tick();
    this.timer = setInterval(() => void this.tick(), BOOST_WATCH_MS);
    this.timer.unref();
  }

  stop(): void {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
  }
}
