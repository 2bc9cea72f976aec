import type { Clock } from '../clock.ts';
import type { Bot, Millis, Store } from '../store.ts';
import type { BotRunSample, ServerPlayersSample } from '../store/trends.ts';

/** How often players online and bots running are sampled while the fleet runs. */
export const TREND_SAMPLE_MS = 5 * 60_000;

/** A bot counts towards uptime only while it is meant to run: on a server, and on auto-join or started by hand. */
export function meantToRun(bot: Bot): boolean {
  return bot.state === 'running' || (bot.serverId !== null && (bot.autoJoin || bot.startRequested));
}

export function isRunning(bot: Bot): boolean {
  return bot.state === 'running' && bot.online;
}

/**
 * What the fleet shows right now: per server the most players any running bot on it counts (as the bots page
 * reads it), and per bot meant to run whether it runs. A server nobody counts on gets no sample, which the charts
 * show as a gap rather than as an empty server.
 */
export function currentSamples(bots: Iterable<Bot>): { players: ServerPlayersSample[]; runs: BotRunSample[] } {
  const perServer = new Map<string, number>();
  const runs: BotRunSample[] = [];
  for (const bot of bots) {
    if (meantToRun(bot)) runs.push({ botId: bot.id, running: isRunning(bot) });
    const count = bot.live.playerCount;
    if (bot.serverId === null || !isRunning(bot) || count === null) continue;
    perServer.set(bot.serverId, Math.max(count, perServer.get(bot.serverId) ?? 0));
  }
  return { players: [...perServer].map(([serverId, players]) => ({ serverId, players })), runs };
}

/** Samples the fleet every `TREND_SAMPLE_MS` on the service's clock into the store (which drops week-old samples). */
export class TrendSampler {
  private timer: NodeJS.Timeout | null = null;

  constructor(
    private readonly store: Store,
    private readonly clock: Clock,
  ) {}

  sample(at: Millis = this.clock.now()): void {
    const { players, runs } = currentSamples(this.store.bots.values());
    this.store.trends.addSamples(at, players, runs);
  }

  start(intervalMs = TREND_SAMPLE_MS): void {
    if (this.timer) return;
    this.sample();
    this.timer = setInterval(() => this.sample(), intervalMs);
    this.timer.unref();
  }

  stop(): void {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
  }
}
