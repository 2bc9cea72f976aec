import { currentBotStatus } from '../../fleet/bot-status.ts';
import type { InstanceMap, InstanceView } from '../live-types.ts';
import type { BotRecord } from '../overview-types.ts';

export interface BotsEntryFigures {
  /** How many bots the account has; undefined until the overview has loaded. */
  readonly count: number | undefined;
  /** How many of them need attention, by their live state first. */
  readonly alert: number;
}

// The figures are counted again on every live change, but a change touches few bots: untouched live views and
// overview records keep their identity, so each bot's answer is remembered against the pair it came from.
const remembered = new WeakMap<object, { readonly bot: BotRecord; readonly attention: boolean }>();

function needsAttention(bot: BotRecord, view: InstanceView | undefined): boolean {
  const key: object = view ?? bot;
  const hit = remembered.get(key);
  if (hit && hit.bot === bot) return hit.attention;
  const attention = currentBotStatus(bot, view).group === 'attention';
  remembered.set(key, { bot, attention });
  return attention;
}

export function botsEntryFigures(bots: readonly BotRecord[] | null, instances: InstanceMap): BotsEntryFigures {
  if (!bots) return { count: undefined, alert: 0 };
  let alert = 0;
  for (const bot of bots) if (needsAttention(bot, instances.get(bot.id))) alert++;
  return { count: bots.length, alert };
}
