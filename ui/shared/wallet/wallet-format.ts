/** The ledger kinds, in the order the filter lists them. */
export const ledgerKinds: readonly (readonly [string, string])[] = [
  ['playtime', 'Playtime'],
  ['first_join', 'Welcome bonus'],
  ['streak', 'Daily streak'],
  ['admin', 'Changed in the app'],
  ['kit', 'Kit'],
  ['command', 'Command'],
  ['pay_in', 'Paid by a player'],
  ['pay_out', 'Paid a player'],
  ['refund', 'Given back'],
  ['event', 'Event prize'],
];

const kindLabels = new Map(ledgerKinds);

/** A kind outside the table shows as its code. */
export function ledgerKindLabel(code: string): string {
  return kindLabels.get(code) ?? code;
}

/** Points rounded to a whole number with the locale's grouping. */
export function formatPoints(value: number, locale?: string): string {
  return Math.round(value).toLocaleString(locale);
}

/** "12h 5m", or "5m" under an hour; leftover seconds are dropped. */
export function formatDuration(seconds: number, locale?: string): string {
  const minutes = Math.floor(Math.max(0, seconds) / 60);
  const hours = Math.floor(minutes / 60);
  return hours > 0 ? `${hours.toLocaleString(locale)}h ${minutes % 60}m` : `${minutes}m`;
}

export interface LedgerEntry {
  readonly id: string;
  readonly amount: number;
  readonly gamertag: string | null;
  readonly reason: string;
  readonly detail: string | null;
  readonly by: string | null;
  readonly balance: number;
  readonly at: string;
}

export interface Wallet {
  readonly balance: number;
  readonly rank: number | null;
  readonly playtimeSec: number;
  readonly playtimeWeekSec: number;
  readonly streak: number;
  readonly ledger: readonly LedgerEntry[];
}
