import { currentBotStatus } from '../bot-status.ts';
import type { InstanceMap } from '../live-types.ts';
import type { BotRecord } from '../overview-types.ts';

/**
 * The bots the Bots entry counts: all of them, or, for a user limited to some servers, those on its servers. The
 * same list comes back while nothing is left out, so the counter keeps counting only changed bots.
 */
export function botsInScope(bots: readonly BotRecord[] | null, serverIds: readonly string[] | null): readonly BotRecord[] | null {
  if (bots === null || serverIds === null) return bots;
  const mine = new Set(serverIds);
  return bots.filter((bot) => bot.serverId !== null && mine.has(bot.serverId));
}

export interface BotsEntryFigures {
  /** How many bots the account has; undefined until the overview has loaded. */
  readonly count: number | undefined;
  /** How many of them need attention, by their live state first. */
  readonly alert: number;
}

export function sameFigures(a: BotsEntryFigures, b: BotsEntryFigures): boolean {
  return a.count === b.count && a.alert === b.alert;
}

/**
 * Counts the Bots entry's figures, again on every live change. While the overview stays the same, only the bots
 * whose live view changed are looked at again, so a delta costs what it touches, not the size of the fleet.
 */
export class BotsEntryCounter {
  private bots: readonly BotRecord[] | null = null;
  private instances: InstanceMap | null = null;
  private byId = new Map<string, BotRecord>();
  private attention = new Map<string, boolean>();
  private alert = 0;

  figures(bots: readonly BotRecord[] | null, instances: InstanceMap): BotsEntryFigures {
    if (!bots) return { count: undefined, alert: 0 };
    if (bots === this.bots && this.instances && this.byId.size === bots.length) {
      if (instances !== this.instances) {
        for (const id of instances.changedKeys(this.instances)) {
          const bot = this.byId.get(id);
          if (!bot) continue;
          const now = currentBotStatus(bot, instances.get(id)).group === 'attention';
          if (now !== this.attention.get(id)) {
            this.attention.set(id, now);
            this.alert += now ? 1 : -1;
          }
        }
        this.instances = instances;
      }
      return { count: bots.length, alert: this.alert };
    }
    this.bots = bots;
    this.instances = instances;
    this.byId = new Map(bots.map((bot) => [bot.id, bot]));
    this.attention = new Map();
    this.alert = 0;
    for (const bot of bots) {
      const needs = currentBotStatus(bot, instances.get(bot.id)).group === 'attention';
      this.attention.set(bot.id, needs);
      if (needs) this.alert++;
    }
    return { count: bots.length, alert: this.alert };
  }
}
