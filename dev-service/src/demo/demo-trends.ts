import { DEMO } from './demo-data.ts';
import { createRandom, type Random } from '../random.ts';
import type { Bot, Millis, Store } from '../store.ts';
import type { BotRunSample, ServerPlayersSample } from '../store/trends.ts';
import { TREND_KEPT_MS } from '../store/trends.ts';
import { isRunning } from '../simulation/trend-sampler.ts';

const HOUR = 3_600_000;
/**
 * The seeded week is coarser than live sampling, as coarse as the charts' buckets (quarter hours for the last day,
 * hours before), so that every test start stays cheap.
 */
const RECENT_STEP_MS = 15 * 60_000;

/** Share of the evening peak online at an hour of the day (UTC): quiet in the morning, busiest at 20:00. */
function dailyShape(at: Millis): number {
  const hour = (at % (24 * HOUR)) / HOUR;
  return 0.25 + 0.75 * (0.5 - 0.5 * Math.cos((2 * Math.PI * (hour - 8)) / 24));
}

/** The seeded sample times, newest first. */
function slotTimes(now: Millis): Millis[] {
  const newest = Math.floor(now / RECENT_STEP_MS) * RECENT_STEP_MS;
  const times: Millis[] = [];
  for (let at = newest; at > newest - 24 * HOUR; at -= RECENT_STEP_MS) times.push(at);
  for (let at = Math.floor((newest - 24 * HOUR) / HOUR) * HOUR; at > now - TREND_KEPT_MS; at -= HOUR) times.push(at);
  return times;
}

/**
 * Running or not per slot, newest first, hour by hour: outages of one to six hours placed at random until the share
 * of hours it ran matches the bot's uptime, and down now when it is down now. Slots after the bot was stopped on
 * purpose hold no sample (it was not meant to run).
 */
function runSeries(bot: Bot, times: readonly Millis[], random: Random): (boolean | null)[] {
  const uptime = Math.min(Math.max((bot.uptime7d ?? 95) / 100, 0), 1);
  const offSince = bot.autoJoin || bot.startRequested || bot.lastStateAt === null ? null : bot.lastStateAt;
  const meant = (at: Millis) => offSince === null || at < offSince;
  const hourOf = (at: Millis) => Math.floor(at / HOUR);
  const hours = [...new Set(times.filter(meant).map(hourOf))];
  const wanted = Math.round((1 - uptime) * hours.length);
  const down = new Set<number>();
  const newest = hours[0];
  const upNow = isRunning(bot);
  if (newest !== undefined && offSince === null && !upNow) down.add(newest);
  // The hour that holds now shows the bot as it is now.
  const first = upNow ? 1 : 0;
  for (let tries = 0; down.size < wanted && first < hours.length && tries < 1000; tries += 1) {
    const from = random.between(first, hours.length - 1);
    const length = random.between(1, 6);
    for (let index = from; index < Math.min(hours.length, from + length) && down.size < wanted; index += 1) down.add(hours[index] ?? 0);
  }
  return times.map((at) => (meant(at) ? !down.has(hourOf(at)) : null));
}

/**
 * A week of samples for the demo's own servers and bots, so the trend charts have something to show on a fresh
 * start; generated benchmark fleets fill theirs as the sampler runs. The same `now` gives the same week.
 */
export function seedDemoTrends(store: Store, now: Millis): void {
  const random = createRandom(0x7e4d5);
  const times = slotTimes(now);
  const demoBots = Object.values(DEMO.bots)
    .map((id) => store.bots.get(id))
    .filter((bot): bot is Bot => bot !== undefined && bot.serverId !== null && bot.uptime7d !== null);
  const series = demoBots.map((bot) => {
    const live = bot.live.playerCount ?? 12;
    // The evening peak, so that the newest sample is near what the bot counts now.
    const peak = Math.min(Math.max(live / dailyShape(now), live, 6), live * 2.5 + 6);
    return { bot, runs: runSeries(bot, times, random), peak };
  });
  store.transaction(() => {
    for (let slot = times.length - 1; slot >= 0; slot -= 1) {
      const at = times[slot] ?? now;
      const players: ServerPlayersSample[] = [];
      const runs: BotRunSample[] = [];
      for (const { bot, runs: flags, peak } of series) {
        const running = flags[slot];
        if (running === null || running === undefined) continue;
        runs.push({ botId: bot.id, running });
        if (running && bot.serverId !== null) {
          players.push({ serverId: bot.serverId, players: Math.max(0, Math.round(peak * dailyShape(at) + random.between(-2, 2))) });
        }
      }
      store.trends.addSamples(at, players, runs);
    }
  });
}
