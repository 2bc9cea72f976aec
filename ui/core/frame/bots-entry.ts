import { currentBotStatus } from '../../fleet/bot-status.ts';
import type { InstanceMap } from '../live-types.ts';
import type { BotRecord } from '../overview-types.ts';

export interface BotsEntryFigures {
  /** How many bots the account has; undefined until the overview has loaded. */
  readonly count: number | undefined;
  /** How many of them need attention, by their live state first. */
  readonly alert: number;
}

export function botsEntryFigures(bots: readonly BotRecord[] | null, instances: InstanceMap): BotsEntryFigures {
  if (!bots) return { count: undefined, alert: 0 };
  let alert = 0;
  for (const bot of bots) if (currentBotStatus(bot, instances.get(bot.id)).group === 'attention') alert++;
  return { count: bots.length, alert };
}
