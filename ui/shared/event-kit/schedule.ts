// Event schedules: every so many hours, or every day at a time kept in UTC and shown in local time.

export interface EventSchedule {
  readonly schedule: 'interval' | 'daily';
  /** 1 to 168: hours between runs, for "interval". */
  readonly everyHours: number;
  /** 0 to 1,439: minutes after midnight UTC, for "daily". */
  readonly dailyAt: number;
}

const minutesPerDay = 1440;

/** The user's current distance from UTC in minutes, east positive. */
export function localOffsetMinutes(now: Date = new Date()): number {
  return -now.getTimezoneOffset();
}

/** Reduces minutes into 0 to 1,439. */
function dayMinutes(minutes: number): number {
  return ((minutes % minutesPerDay) + minutesPerDay) % minutesPerDay;
}

/** The local minutes of the day at which a UTC time of day falls. */
export function localMinutes(dailyAt: number, offset: number = localOffsetMinutes()): number {
  return dayMinutes(dailyAt + offset);
}

/** The UTC minutes of the day to store for a local time of day. */
export function utcMinutes(localHours: number, localMins: number, offset: number = localOffsetMinutes()): number {
  return dayMinutes(localHours * 60 + localMins - offset);
}

/** "22:00": minutes of the day as two-digit hours and minutes. */
export function clockText(minutes: number): string {
  const hours = Math.floor(minutes / 60);
  return `${String(hours).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
}

/** The minutes of the day a time field's text ("HH:MM") names, or null for an empty or partial text. */
export function minutesOfText(text: string): number | null {
  const match = /^(\d{1,2}):(\d{2})(?::\d{2}(?:\.\d+)?)?$/.exec(text.trim());
  if (!match) return null;
  const hours = Number(match[1]);
  const minutes = Number(match[2]);
  return hours < 24 && minutes < 60 ? hours * 60 + minutes : null;
}

/** "Every day at 22:00" (local time), "Every hour", "Every 6 hours". */
export function scheduleSummary(record: EventSchedule, offset: number = localOffsetMinutes()): string {
  if (record.schedule === 'daily') return `Every day at ${clockText(localMinutes(record.dailyAt, offset))}`;
  return record.everyHours === 1 ? 'Every hour' : `Every ${record.everyHours} hours`;
}
