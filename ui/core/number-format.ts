/**
 * The user's languages as the web view reports them. The script engine's own default locale can be a POSIX one
 * that groups no digits ("112432") where the system language is unset, while the web view still names a language.
 */
export function userLocales(): string[] | undefined {
  const languages = typeof navigator === 'undefined' ? [] : (navigator.languages ?? [navigator.language]);
  const named = languages.filter((language): language is string => typeof language === 'string' && language !== '');
  return named.length > 0 ? named : undefined;
}

const formats = new Map<string, Intl.NumberFormat>();

/** A number format in the user's language (made once per set of options). */
export function numberFormat(options: Intl.NumberFormatOptions = {}): Intl.NumberFormat {
  const key = JSON.stringify(options);
  let format = formats.get(key);
  if (!format) {
    format = new Intl.NumberFormat(userLocales(), options);
    formats.set(key, format);
  }
  return format;
}

/** A count or amount with the user's digit grouping: 112,432 in English. */
export function groupedNumber(value: number): string {
  return numberFormat().format(value);
}
