// The palette's recent choices, per user name on this device, so that what someone goes to often comes first.

export const recentChoicesKey = 'quillon.palette.v1';
export const recentChoicesKept = 8;

type Stored = Record<string, string[]>;

function readAll(): Stored {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(recentChoicesKey) ?? '{}');
    return parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as Stored) : {};
  } catch {
    return {};
  }
}

/** Entry ids the user chose, most recent first. */
export function readRecentChoices(user: string): string[] {
  const ids = Object.hasOwn(readAll(), user) ? readAll()[user] : undefined;
  return Array.isArray(ids) ? ids.filter((id): id is string => typeof id === 'string').slice(0, recentChoicesKept) : [];
}

/** Puts the chosen entry first; returns the new list. Storage that refuses leaves the palette working without. */
export function rememberChoice(user: string, id: string): string[] {
  const all = readAll();
  const next = [id, ...readRecentChoices(user).filter((other) => other !== id)].slice(0, recentChoicesKept);
  try {
    localStorage.setItem(recentChoicesKey, JSON.stringify({ ...all, [user]: next }));
  } catch {
    // Private mode or a full store: the list lives only as long as this palette.
  }
  return next;
}
