// Request paths are built here and nowhere else, so an id or a search text can never change which path or query
// parameter a request reaches ("a/b", "x?y", "&", "#" and "%" stay plain characters of their value).

/** A value of a query parameter; null, undefined and "" leave the parameter out, a list repeats it. */
export type QueryValue = string | number | boolean | null | undefined | readonly (string | number)[];

/**
 * A service path with every interpolated value encoded as one path segment:
 * servicePath`/account/bots/${botId}/control` gives "/account/bots/ab%2Fc/control" for the id "ab/c".
 */
export function servicePath(strings: TemplateStringsArray, ...values: (string | number)[]): string {
  let path = strings[0] ?? '';
  values.forEach((value, index) => {
    path += encodeURIComponent(String(value)) + (strings[index + 1] ?? '');
  });
  return path;
}

/** `path` with the given query, keys in the order given: withQuery('/account/logs', { q: 'a&b', limit: 50 }). */
export function withQuery(path: string, query: Readonly<Record<string, QueryValue>>): string {
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(query)) {
    if (value === null || value === undefined || value === '') continue;
    if (Array.isArray(value)) for (const each of value as readonly (string | number)[]) params.append(key, String(each));
    else params.append(key, String(value));
  }
  const text = params.toString();
  return text === '' ? path : `${path}${path.includes('?') ? '&' : '?'}${text}`;
}
