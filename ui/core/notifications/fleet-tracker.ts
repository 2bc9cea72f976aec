import { shortBotId } from '../bot-status.ts';
import type { Notice } from './notices.ts';

// The operators' fleet: a PC whose bots have all gone offline, and a bot in the pool (no account) that crashed.

/** What the operator board lists of a bot (GET /admin/instances), as far as this watch needs it. */
export interface FleetBot {
  readonly id: string;
  readonly machine: string;
  readonly accountId: string | null;
  readonly state: string;
  readonly online: boolean;
  readonly live?: { readonly state?: string | null };
}

export type FleetIncident = { readonly kind: 'pc'; readonly machine: string; readonly bots: number } | { readonly kind: 'pool'; readonly botId: string };

const crashedInPool = (bot: FleetBot) => bot.accountId === null && bot.online && (bot.live?.state ?? bot.state) === 'crashed';

/** Told once per PC going down and per pool bot crashing; what is wrong at the first look is the starting point. */
export class FleetTracker {
  private pcsDown: Set<string> | null = null;
  private poolCrashed = new Set<string>();

  observe(bots: readonly FleetBot[]): FleetIncident[] {
    const byMachine = new Map<string, FleetBot[]>();
    for (const bot of bots) byMachine.set(bot.machine, [...(byMachine.get(bot.machine) ?? []), bot]);
    const down = new Set([...byMachine].filter(([, on]) => on.every((bot) => !bot.online)).map(([machine]) => machine));
    const crashed = new Set(bots.filter(crashedInPool).map((bot) => bot.id));
    const first = this.pcsDown === null;
    const incidents: FleetIncident[] = [];
    if (!first) {
      for (const machine of down) if (!this.pcsDown?.has(machine)) incidents.push({ kind: 'pc', machine, bots: byMachine.get(machine)?.length ?? 0 });
      for (const botId of crashed) if (!this.poolCrashed.has(botId)) incidents.push({ kind: 'pool', botId });
    }
    this.pcsDown = down;
    this.poolCrashed = crashed;
    return incidents;
  }
}

export const fleetSummaryId = 'fleet-summary';

/** The notices for one look at the fleet: one each, or a summary from four on. */
export function fleetNotices(incidents: readonly FleetIncident[]): Notice[] {
  const one = (incident: FleetIncident): Notice =>
    incident.kind === 'pc'
      ? { id: `pc:${incident.machine}`, title: `PC ${incident.machine}`, body: `Went offline with ${incident.bots === 1 ? '1 bot' : `${incident.bots} bots`}.`, address: '/admin/pcs' }
      : { id: `pool:${incident.botId}`, title: 'Pool', body: `Bot ${shortBotId(incident.botId)} crashed.`, address: '/admin/bots' };
  if (incidents.length < 4) return incidents.map(one);
  const pcs = incidents.filter((incident) => incident.kind === 'pc').length;
  const pool = incidents.length - pcs;
  const parts = [pcs > 0 ? `${pcs} ${pcs === 1 ? 'PC' : 'PCs'} went offline` : '', pool > 0 ? `${pool} pool ${pool === 1 ? 'bot' : 'bots'} crashed` : ''].filter(Boolean);
  return [{ id: fleetSummaryId, title: 'The fleet needs attention', body: `${parts.join(', ')}.`, address: '/admin/bots' }];
}

/** Where a clicked fleet notice leads. */
export function fleetNoticeAddress(id: string): string {
  return id.startsWith('pc:') ? '/admin/pcs' : '/admin/bots';
}
