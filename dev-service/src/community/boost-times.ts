/** When a boost runs: the fields of a boost that decide it. */
export interface BoostTimes {
  readonly multiplier: number;
  readonly repeat: 'weekly' | 'daily' | 'once';
  readonly days: readonly number[];
  readonly startMin: number;
  readonly endMin: number;
  /** Milliseconds since the epoch. */
  readonly startsAt: number | null;
  readonly endsAt: number | null;
  readonly serverIds: readonly string[] | null;
  readonly enabled: boolean;
}

const DAY = 1440;
const weekdays: Readonly<Record<string, number>> = { Sun: 0, Mon: 1, Tue: 2, Wed: 3, Thu: 4, Fri: 5, Sat: 6 };

/** The weekday (0 = Sunday) and minute of the day of a moment in a time zone. */
export function zonedClock(at: number, timeZone: string): { weekday: number; minute: number } {
  const parts = new Intl.DateTimeFormat('en-US', { timeZone, weekday: 'short', hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }).formatToParts(new Date(at));
  const part = (type: string) => parts.find((p) => p.type === type)?.value ?? '0';
  return { weekday: weekdays[part('weekday')] ?? 0, minute: Number(part('hour')) * 60 + Number(part('minute')) };
}

/** Whether the boost runs at that moment; repeating ones are read in the economy's time zone. */
export function boostActive(boost: BoostTimes, at: number, timeZone: string): boolean {
  if (!boost.enabled) return false;
  if (boost.repeat === 'once') return boost.startsAt !== null && boost.endsAt !== null && boost.startsAt <= at && at < boost.endsAt;
  if (boost.startMin === boost.endMin) return false;
  const { weekday, minute } = zonedClock(at, timeZone);
  const onDay = (day: number) => boost.repeat === 'daily' || boost.days.includes(((day % 7) + 7) % 7);
  if (boost.startMin < boost.endMin) return onDay(weekday) && boost.startMin <= minute && minute < boost.endMin;
  // An end before the start runs past midnight: the evening of a picked day, or the small hours after one.
  return (onDay(weekday) && minute >= boost.startMin) || (onDay(weekday - 1) && minute < boost.endMin && boost.endMin < DAY);
}

/** The factor on playtime points on a server at that moment: the biggest running boost's, never a sum; 1 with none. */
export function boostFactor(boosts: readonly BoostTimes[], serverId: string, at: number, timeZone: string): number {
  let factor = 1;
  for (const boost of boosts) {
    if (boost.serverIds !== null && !boost.serverIds.includes(serverId)) continue;
    if (boostActive(boost, at, timeZone)) factor = Math.max(factor, boost.multiplier);
  }
  return factor;
}
