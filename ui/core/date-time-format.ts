import { userLocales } from './number-format.ts';

const formats = new Map<string, Intl.DateTimeFormat>();

/**
 * A date and time format in the user's language, made on first use and once per set of options: each format loads
 * its language's calendar data, which screens that never show a time should not pay for at start.
 */
export function dateTimeFormat(options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const key = JSON.stringify(options);
  let format = formats.get(key);
  if (!format) {
    format = new Intl.DateTimeFormat(userLocales(), options);
    formats.set(key, format);
  }
  return format;
}
