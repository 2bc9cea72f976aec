import { currentBotStatus } from '../bot-status.ts';
import type { InstanceMap } from '../live-types.ts';
import type { BotRecord } from '../overview-types.ts';

/** A bot that has just come to need attention. */
export interface Incident {
  readonly bot: BotRecord;
  /** The vocabulary's label of its state: "Crashed" or "Offline". */
  readonly state: string;
}

/**
 * Which bots need attention, and which have just come to: a bot counts as one incident from the moment it enters
 * the "attention" group until it leaves it, so a bot that stays crashed (or goes from crashed to offline) is told
 * about once. What is already wrong when watching begins is the starting point, not news. While the overview stays
 * the same, only the bots whose live view changed are looked at again.
 */
export class AttentionTracker {
  private bots: readonly BotRecord[] | null = null;
  private instances: InstanceMap | null = null;
  /** Bot id to the label of its attention state, or null while it needs none. */
  private states = new Map<string, string | null>();
  private byId = new Map<string, BotRecord>();
  private count = 0;

  /** The number of bots that need attention now. */
  get attention(): number {
    return this.count;
  }

  /** The bots that came to need attention since the last call. */
  observe(bots: readonly BotRecord[], instances: InstanceMap): Incident[] {
    const incidents: Incident[] = [];
    if (bots === this.bots && this.instances !== null) {
      if (instances !== this.instances) {
        for (const id of instances.changedKeys(this.instances)) {
          const bot = this.byId.get(id);
          if (!bot) continue;
          const before = this.states.get(id) ?? null;
          const now = attentionLabel(bot, instances);
          if (now !== null && before === null) {
            incidents.push({ bot, state: now });
            this.count += 1;
          } else if (now === null && before !== null) this.count -= 1;
          this.states.set(id, now);
        }
      }
    } else {
      const next = new Map<string, string | null>();
      let count = 0;
      for (const bot of bots) {
        const now = attentionLabel(bot, instances);
        if (now !== null) count += 1;
        // A bot not seen before (the first look among them) is the starting point; one seen fine before is news.
        if (now !== null && this.states.get(bot.id) === null) incidents.push({ bot, state: now });
        next.set(bot.id, now);
      }
      this.states = next;
      this.count = count;
      this.byId = new Map(bots.map((bot) => [bot.id, bot]));
    }
    this.bots = bots;
    this.instances = instances;
    return incidents;
  }
}

function attentionLabel(bot: BotRecord, instances: InstanceMap): string | null {
  const status = currentBotStatus(bot, instances.get(bot.id));
  return status.group === 'attention' ? status.label : null;
}
