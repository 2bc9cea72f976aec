import { formatsByOptions } from './number-format.ts';

/** A date and time format in the user's language, made on first use and once per set of options. */
export const dateTimeFormat = formatsByOptions((locales, options: Intl.DateTimeFormatOptions) => new Intl.DateTimeFormat(locales, options));
