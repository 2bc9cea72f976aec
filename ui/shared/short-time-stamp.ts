// The time format that lists share: only the time for today, day and month with the time for other days, in the
// user's locale; the full local date and time goes in the tooltip.

export type TimeInput = string | number | Date;

export interface TimeFormatOptions {
  /** Defaults to the current time. */
  readonly now?: Date;
  /** Defaults to the user's locale. */
  readonly locale?: string;
  /** Defaults to the computer's time zone. */
  readonly timeZone?: string;
}

// Making a formatter costs far more than using one, and a list formats two times per row: keep them by their settings.
const formatters = new Map<string, Intl.DateTimeFormat>();

function formatter(locale: string | undefined, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const key = JSON.stringify([locale ?? null, options]);
  let found = formatters.get(key);
  if (!found) {
    found = new Intl.DateTimeFormat(locale, options);
    // Settings come from a few call sites; the bound only guards against a caller that varies them freely.
    if (formatters.size < 64) formatters.set(key, found);
  }
  return found;
}

function toDate(time: TimeInput): Date | null {
  const date = time instanceof Date ? time : new Date(time);
  return Number.isNaN(date.getTime()) ? null : date;
}

function calendarDay(date: Date, timeZone: string | undefined): string {
  // The day as the given zone sees it; en-CA writes it as YYYY-MM-DD whatever the user's locale is.
  return formatter('en-CA', { timeZone, year: 'numeric', month: '2-digit', day: '2-digit' }).format(date);
}

/** "09:05" for a time today, "3 Mar, 21:40" for another day (order and separators follow the locale); "—" for no time. */
export function shortTimeStamp(time: TimeInput, options: TimeFormatOptions = {}): string {
  const date = toDate(time);
  if (!date) return '—';
  const { locale, timeZone } = options;
  const now = options.now ?? new Date();
  const today = calendarDay(date, timeZone) === calendarDay(now, timeZone);
  const format: Intl.DateTimeFormatOptions = today
    ? { hour: '2-digit', minute: '2-digit', timeZone }
    : { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit', timeZone };
  return formatter(locale, format).format(date);
}

/** The full local date and time, for tooltips; empty for no time. */
export function fullTimeStamp(time: TimeInput, options: Omit<TimeFormatOptions, 'now'> = {}): string {
  const date = toDate(time);
  if (!date) return '';
  return formatter(options.locale, { dateStyle: 'full', timeStyle: 'medium', timeZone: options.timeZone }).format(date);
}
