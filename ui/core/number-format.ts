/**
 * The user's languages as the web view reports them. The script engine's own default locale can be a POSIX one
 * that groups no digits ("112432") where the system language is unset, while the web view still names a language.
 */
export function userLocales(): string[] | undefined {
  const languages = typeof navigator === 'undefined' ? [] : (navigator.languages ?? [navigator.language]);
  const named = languages.filter((language): language is string => typeof language === 'string' && language !== '');
  return named.length > 0 ? named : undefined;
}

/**
 * Formats in the user's language, one per set of options, each made on first use: a format loads its language's
 * data, which screens that never show one should not pay for at start.
 */
export function formatsByOptions<Options extends object, Format>(make: (locales: string[] | undefined, options: Options) => Format): (options: Options) => Format {
  const formats = new Map<string, Format>();
  return (options) => {
    const key = JSON.stringify(options);
    let format = formats.get(key);
    if (!format) {
      format = make(userLocales(), options);
      formats.set(key, format);
    }
    return format;
  };
}

const numberFormats = formatsByOptions((locales, options: Intl.NumberFormatOptions) => new Intl.NumberFormat(locales, options));

/** A number format in the user's language. */
export function numberFormat(options: Intl.NumberFormatOptions = {}): Intl.NumberFormat {
  return numberFormats(options);
}

/** A count or amount with the user's digit grouping: 112,432 in English. */
export function groupedNumber(value: number): string {
  return numberFormat().format(value);
}
