import { clockText } from '../../shared/event-kit/schedule.ts';
import { discordWebhookPattern } from '../../shared/event-kit/discord-webhook.ts';

export type BoostRepeat = 'weekly' | 'daily' | 'once';

export interface Boost {
  id: string | null;
  name: string;
  multiplier: number;
  repeat: BoostRepeat;
  days: number[];
  startMin: number;
  endMin: number;
  startsAt: string | null;
  endsAt: string | null;
  serverIds: string[] | null;
  announce: boolean;
  webhookUrl: string | null;
  enabled: boolean;
  /** From the service only; never sent. */
  activeNow?: boolean;
  /** Told to users who may not see the webhook's address. */
  webhookSet?: boolean;
}

export const boostsPath = '/account/boosts';
export const boostsTestPath = '/account/boosts/test-webhook';

export const boostTexts = {
  title: 'Points boosts',
  status: "More points for playtime at the times you pick. The biggest one on counts; they don't add up.",
  newBoost: 'New boost',
  loading: 'Loading…',
  emptyTitle: 'No boosts yet',
  emptyText: 'Make one for double points at weekends, a happy hour every evening, or a one-off event day.',
  onNow: 'On now',
  waiting: 'Waiting',
  off: 'Off',
  on: 'On',
  name: 'Name',
  nameHint: 'Players see it: Weekend boost is on: 2x Points for playtime.',
  namePlaceholder: 'Weekend boost',
  multiplier: 'Multiplier',
  xPoints: 'x points',
  when: 'When',
  repeat: 'Repeat',
  weekly: 'Every week',
  daily: 'Every day',
  once: 'Once',
  starts: 'Starts',
  ends: 'Ends',
  to: 'to',
  days: 'Days',
  from: 'From',
  toField: 'To',
  zoneNote: 'In the time zone under Points and playtime. An end before the start runs past midnight.',
  servers: 'Servers',
  all: 'All',
  announce: 'Say it in game when it starts and ends',
  announceNote: "And post to Discord, if there's a webhook.",
  webhook: 'Discord webhook',
  webhookEmpty: 'Empty = game only.',
  add: 'Add boost',
  save: 'Save changes',
  cancel: 'Cancel',
  boostOn: 'Boost on',
  delete: 'Delete',
  editLabel: (name: string) => `Edit ${name}`,
  deleteQuestion: (name: string) => `Delete ${name}?`,
} as const;

export const validationTexts = {
  noName: 'Give it a name.',
  noTimes: 'Pick when it starts and ends.',
  endBeforeStart: 'It has to end after it starts.',
  sameTimes: 'The start and end times have to differ (00:00 to 23:59 for all day).',
  noDays: 'Pick at least one day.',
  badWebhook: "That isn't a Discord webhook URL.",
} as const;

export const dayNames = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'] as const;

export function newBoost(): Boost {
  return {
    id: null,
    name: '',
    multiplier: 2,
    repeat: 'weekly',
    days: [6, 0],
    startMin: 0,
    endMin: 0,
    startsAt: null,
    endsAt: null,
    serverIds: null,
    announce: true,
    webhookUrl: null,
    enabled: true,
  };
}

/** 2 reads 2x, 1.5 reads 1.5x, 1.25 reads 1.25x. */
export function multiplierText(multiplier: number): string {
  return `${String(Math.round(multiplier * 100) / 100)}x`;
}

function momentText(stamp: string | null): string {
  if (stamp === null) return '?';
  const date = new Date(stamp);
  if (Number.isNaN(date.getTime())) return '?';
  return date.toLocaleString(undefined, { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' });
}

/** The line under a boost's name. */
export function boostSummary(boost: Boost): string {
  if (boost.repeat === 'once') return `${momentText(boost.startsAt)} to ${momentText(boost.endsAt)}`;
  const range = boost.startMin === 0 && (boost.endMin === 0 || boost.endMin === 1439) ? 'all day' : `${clockText(boost.startMin)}-${clockText(boost.endMin)}`;
  if (boost.repeat === 'daily') return `Every day, ${range}`;
  const picked = new Set(boost.days);
  let days: string;
  if (picked.size === 2 && picked.has(0) && picked.has(6)) days = 'Weekends';
  else if (picked.size === 7) days = 'Every day';
  else days = boost.days.map((day) => dayNames[day] ?? '?').join(', ');
  return `${days}, ${range}`;
}

/** The first rule the boost breaks, or null. */
export function boostProblem(boost: Boost): string | null {
  if (boost.name.trim() === '') return validationTexts.noName;
  if (boost.repeat === 'once') {
    if (boost.startsAt === null || boost.endsAt === null) return validationTexts.noTimes;
    if (Date.parse(boost.endsAt) <= Date.parse(boost.startsAt)) return validationTexts.endBeforeStart;
  } else if (boost.startMin === boost.endMin) {
    return validationTexts.sameTimes;
  }
  if (boost.repeat === 'weekly' && boost.days.length === 0) return validationTexts.noDays;
  if (boost.webhookUrl !== null && boost.webhookUrl.trim() !== '' && !discordWebhookPattern.test(boost.webhookUrl.trim())) return validationTexts.badWebhook;
  return null;
}

/** The repeat buttons: "once" fills in a day from now when no start is set; a repeating kind widens equal times to all day. */
export function chooseRepeat(boost: Boost, repeat: BoostRepeat, now: Date): Boost {
  const next = { ...boost, repeat };
  if (repeat === 'once' && boost.startsAt === null) {
    next.startsAt = now.toISOString();
    next.endsAt = new Date(now.getTime() + 24 * 3_600_000).toISOString();
  }
  if (repeat !== 'once' && boost.startMin === boost.endMin) {
    next.startMin = 0;
    next.endMin = 1439;
  }
  return next;
}

/** Adds or removes a day; the list stays sorted once the screen adds to it. */
export function toggleDay(days: readonly number[], day: number): number[] {
  return days.includes(day) ? days.filter((other) => other !== day) : [...days, day].sort((a, b) => a - b);
}

/** The body sent for a boost: without id, activeNow and webhookSet; the webhook trimmed, blank as null. */
export function boostBody(boost: Boost): Omit<Boost, 'id' | 'activeNow' | 'webhookSet'> {
  const webhook = boost.webhookUrl?.trim() ?? '';
  return {
    name: boost.name,
    multiplier: boost.multiplier,
    repeat: boost.repeat,
    days: boost.days,
    startMin: boost.startMin,
    endMin: boost.endMin,
    startsAt: boost.startsAt,
    endsAt: boost.endsAt,
    serverIds: boost.serverIds,
    announce: boost.announce,
    webhookUrl: webhook === '' ? null : webhook,
    enabled: boost.enabled,
  };
}

const pad = (value: number) => String(value).padStart(2, '0');

/** A stored time stamp as the local date and time a date-and-time input shows, to the minute. */
export function localInputText(stamp: string | null): string {
  if (stamp === null) return '';
  const date = new Date(stamp);
  if (Number.isNaN(date.getTime())) return '';
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}T${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

/** A date-and-time input's local text as a UTC time stamp; empty or unreadable is null. */
export function stampOfLocalText(text: string): string | null {
  if (text === '') return null;
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? null : date.toISOString();
}

/** The header's status line. */
export function boostsStatus(boosts: readonly Boost[] | undefined): string {
  const running = (boosts ?? []).filter((boost) => boost.activeNow === true);
  if (running.length === 0) return boostTexts.status;
  return `On now: ${running.map((boost) => `${boost.name} (${multiplierText(boost.multiplier)})`).join(', ')}.`;
}
