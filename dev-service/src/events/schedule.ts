// When a hunt or giveaway runs next: every so many hours, or every day at a time kept in minutes after midnight UTC.

const HOUR = 3_600_000;
const MINUTE = 60_000;
const DAY = 86_400_000;

export interface ScheduleFields {
  readonly schedule: 'interval' | 'daily';
  readonly everyHours: number;
  readonly dailyAt: number;
}

/** The first scheduled run strictly after `after` (milliseconds). */
export function nextRunAfter(fields: ScheduleFields, after: number): number {
  if (fields.schedule === 'interval') return after + fields.everyHours * HOUR;
  const midnight = Math.floor(after / DAY) * DAY;
  const today = midnight + fields.dailyAt * MINUTE;
  return today > after ? today : today + DAY;
}
