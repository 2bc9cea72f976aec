import { countPhrase } from '../../shared/event-kit/count-phrase.ts';
import type { EventRun } from '../../shared/event-kit/event-run.ts';
import type { EventsFeedAnswer, FeedPool } from '../../shared/event-kit/events-feed.ts';
import type { EventSchedule } from '../../shared/event-kit/schedule.ts';

/** A giveaway as the editor holds it: without the service's run times, other fields carried as they came. */
export interface GiveawayDraft extends EventSchedule {
  name: string;
  enabled: boolean;
  poolId: string | null;
  rolls: number;
  /** null: every server; a list: only those (an empty one cannot be saved). */
  serverIds: string[] | null;
  openMinutes: number;
  webhookUrl: string | null;
  webhookSet?: boolean;
  readonly [other: string]: unknown;
}

export interface Giveaway extends GiveawayDraft {
  readonly id: string;
  readonly nextRunAt?: string;
  readonly lastRunAt?: string;
}

export type GiveawaysFeed = EventsFeedAnswer<{ id: string; name: string }, Giveaway, FeedPool>;

export const giveawaysPath = '/account/giveaways';

export function newGiveaway(): GiveawayDraft {
  return { name: '', enabled: false, poolId: null, rolls: 3, serverIds: null, schedule: 'interval', everyHours: 24, dailyAt: 1200, openMinutes: 10, webhookUrl: null };
}

/** The editor's copy of a listed giveaway: everything but the id and the run times. */
export function draftOf(giveaway: Giveaway): GiveawayDraft {
  const draft: Record<string, unknown> = { ...giveaway, serverIds: giveaway.serverIds === null ? null : [...giveaway.serverIds] };
  for (const key of ['id', 'nextRunAt', 'lastRunAt']) delete draft[key];
  return draft as GiveawayDraft;
}

/** The body of a create or change: the draft with the webhook trimmed, a blank one as null. */
export function giveawayBody(draft: GiveawayDraft): GiveawayDraft {
  const webhook = draft.webhookUrl?.trim() ?? '';
  return { ...draft, webhookUrl: webhook === '' ? null : webhook };
}

export function runsOf(runs: readonly EventRun[] | undefined, giveawayId: string): EventRun[] {
  return (runs ?? []).filter((run) => run.kind === 'giveaway' && run.refId === giveawayId);
}

/** The line after "Run now", by what the run did: open with its minutes, or why it did not open. */
export function runNowLine(run: EventRun | null, openMinutes: number): string {
  if (run === null || run.status === 'open') return `Open now. Players have ${countPhrase(openMinutes, 'minute')} to type /enter.`;
  if (run.status === 'failed') return run.detail ?? giveawayTexts.notOpened;
  return giveawayTexts.alreadyRan;
}

export const giveawayTexts = {
  notOpened: "It didn't open; the run below says why.",
  alreadyRan: 'It has run already; the result shows below.',
  title: 'Giveaway',
  serversWarning: 'Pick at least one server.',
  serversNote: 'It only opens on servers that have a bot running at the time.',
  prizeNote: "The prize goes straight into the winner's inventory. If they've left the server by then, someone else is picked.",
  discordNote: 'Posts when it opens and who won. The servers are told in game either way.',
} as const;
