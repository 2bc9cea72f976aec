import type { EventRun } from '../../shared/event-kit/event-run.ts';
import type { EventsFeedAnswer, FeedPool } from '../../shared/event-kit/events-feed.ts';
import type { EventSchedule } from '../../shared/event-kit/schedule.ts';

export interface HuntArea {
  name: string;
  lat: number;
  lon: number;
  radius: number;
}

/** A hunt as the editor holds it: without the service's run times, other fields carried as they came. */
export interface HuntDraft extends EventSchedule {
  serverId: string;
  name: string;
  enabled: boolean;
  kind: 'box' | 'purlovia';
  poolId: string | null;
  rolls: number;
  dinoLevel: number;
  areas: HuntArea[];
  hintRadius: number;
  webhookUrl: string | null;
  webhookSet?: boolean;
  readonly [other: string]: unknown;
}

export interface Hunt extends HuntDraft {
  readonly id: string;
  readonly nextRunAt?: string;
  readonly lastRunAt?: string;
}

export type HuntsFeed = EventsFeedAnswer<Hunt, { id: string; name: string }, FeedPool>;

export const huntsPath = '/account/hunts';

export function newHunt(serverId: string): HuntDraft {
  return {
    serverId, name: '', enabled: false, kind: 'box', poolId: null, rolls: 3, dinoLevel: 150,
    schedule: 'interval', everyHours: 6, dailyAt: 1200, areas: [], hintRadius: 3, webhookUrl: null,
  };
}

export const newArea = (): HuntArea => ({ name: '', lat: 50, lon: 50, radius: 3 });

/** The editor's copy of a listed hunt: everything but the id and the run times. */
export function draftOf(hunt: Hunt): HuntDraft {
  const draft: Record<string, unknown> = { ...hunt, areas: hunt.areas.map((area) => ({ ...area })) };
  for (const key of ['id', 'nextRunAt', 'lastRunAt']) delete draft[key];
  return draft as HuntDraft;
}

/** The body of a create or change: the draft with the webhook trimmed, a blank one as null. */
export function huntBody(draft: HuntDraft): HuntDraft {
  const webhook = draft.webhookUrl?.trim() ?? '';
  return { ...draft, webhookUrl: webhook === '' ? null : webhook };
}

/** This hunt's runs in the feed, in the feed's order. */
export function runsOf(runs: readonly EventRun[] | undefined, huntId: string): EventRun[] {
  return (runs ?? []).filter((run) => run.kind === 'hunt' && run.refId === huntId);
}

/** "45.3, 60.0": where the loot was hidden, one decimal each; null when the run has no spot. */
export function spotText(run: Pick<EventRun, 'lat' | 'lon'>): string | null {
  if (run.lat === null || run.lat === undefined || run.lon === null || run.lon === undefined) return null;
  return `${run.lat.toFixed(1)}, ${run.lon.toFixed(1)}`;
}

export const huntKinds = [
  { kind: 'box', title: 'Storage box', text: "A Large Storage Box on open ground with the loot inside. It's the bot tribe's box, so players break it to get in." },
  { kind: 'purlovia', title: 'Buried Purlovia', text: 'A Purlovia with the loot in its inventory, burrowed and unclaimed. Whoever digs it up can claim it, loot and all.' },
] as const;

/** The line after "Run now", by what the run did: sent on its way, or why it did not start. */
export function huntRunLine(run: EventRun): string {
  return run.status === 'failed' ? run.detail ?? huntTexts.notStarted : huntTexts.sent;
}

export const huntTexts = {
  notStarted: "It didn't start; the run below says why.",
  title: 'Scavenger hunt',
  status: 'The bot hides loot in a storage box or a buried Purlovia, and Discord is told roughly where.',
  placement: "Each hunt picks one area at random, then a random spot in it. The bot only uses open ground: not water, cliffs, trees or rocks, and nowhere within 30 m of anyone's base. If it can't find a spot in 6 tries it gives up and says why below.",
  noAreas: 'Add at least one area, in lat/lon as the in-game map shows it.',
  sent: 'Sent to the bot. It takes a minute or two; the result shows below.',
} as const;
