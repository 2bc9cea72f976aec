const minute = 60_000;
const hour = 3_600_000;
const day = 86_400_000;

// Distances are positive, so Math.round rounds their halves up.

/**
 * "in 3 h", "2 days ago", "under a minute ago"; "—" without a time. `at` is an ISO text or milliseconds; a text
 * that is no time reads "—" too.
 */
export function relativeTime(at: string | number | null | undefined, now: number = Date.now()): string {
  if (at === null || at === undefined) return '—';
  const time = typeof at === 'number' ? at : Date.parse(at);
  if (Number.isNaN(time)) return '—';
  const d = time - now;
  const a = Math.abs(d);
  let x: string;
  if (a < minute) x = 'under a minute';
  else if (a < hour) x = `${Math.round(a / minute)} min`;
  else if (a < day) x = `${Math.round(a / hour)} h`;
  else {
    const n = Math.round(a / day);
    x = `${n} ${n === 1 ? 'day' : 'days'}`;
  }
  return d > 0 ? `in ${x}` : `${x} ago`;
}
