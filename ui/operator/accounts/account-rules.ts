import type { Tone } from '../../core/tone.ts';
import type { AccountEntry } from '../accounts-list.ts';

export interface PlanState {
  readonly label: string;
  readonly tone: Tone;
}

/** The plan state of an account: the first rule that applies. */
export function planState(account: Pick<AccountEntry, 'disabled' | 'daysLeft'>): PlanState {
  if (account.disabled) return { label: 'Off', tone: 'idle' };
  if (account.daysLeft === 0) return { label: 'Expired', tone: 'err' };
  if (account.daysLeft !== null && account.daysLeft <= 3) return { label: 'Ending soon', tone: 'warn' };
  return { label: 'Active', tone: 'ok' };
}

/** The end date as the screen shows it: the local day and the short month name ("5 Mar"). */
export function endDateText(expiresAt: string, locale?: string): string {
  return new Date(expiresAt).toLocaleDateString(locale, { day: 'numeric', month: 'short' });
}

/** The pieces of the time-left text; the screen gives each its colour. */
export type TimeLeft =
  | { readonly kind: 'no-end' }
  | { readonly kind: 'ended'; readonly date: string }
  | { readonly kind: 'left'; readonly days: string; readonly date: string };

export function timeLeft(account: Pick<AccountEntry, 'expiresAt' | 'daysLeft'>, locale?: string): TimeLeft {
  if (account.expiresAt === null) return { kind: 'no-end' };
  const date = endDateText(account.expiresAt, locale);
  if (account.daysLeft === 0) return { kind: 'ended', date };
  const days = account.daysLeft ?? 0;
  return { kind: 'left', days: `${days} day${days === 1 ? '' : 's'}`, date };
}

/** The whole time-left text, for the tooltip of a column too narrow to show it all; none without an end. */
export function timeLeftTitle(account: Pick<AccountEntry, 'expiresAt' | 'daysLeft'>, locale?: string): string | undefined {
  const left = timeLeft(account, locale);
  if (left.kind === 'no-end') return undefined;
  return left.kind === 'ended' ? `Ended ${left.date}` : `${left.days} (${left.date})`;
}

/** Whether the account passes the search: its name, owner or plan holds the trimmed text, ignoring case. */
export function matchesSearch(account: Pick<AccountEntry, 'name' | 'owner' | 'plan'>, search: string): boolean {
  const wanted = search.trim().toLowerCase();
  if (wanted === '') return true;
  return [account.name, account.owner ?? '', account.plan].some((field) => field.toLowerCase().includes(wanted));
}

export function activeCount(accounts: readonly AccountEntry[]): number {
  return accounts.filter((account) => planState(account).label === 'Active').length;
}

/** A number field's text as typed: every character that is not a digit goes. */
export function digitsOnly(text: string): string {
  return text.replace(/\D/g, '');
}

/** A digits-only field's number; empty reads 0. */
export function fieldNumber(text: string): number {
  return text === '' ? 0 : Number(text);
}

const pad = (value: number) => String(value).padStart(2, '0');

/** The local calendar date of an ISO time, as a date field holds it ("2025-03-05"); empty for none. */
export function localDateValue(expiresAt: string | null): string {
  if (expiresAt === null) return '';
  const date = new Date(expiresAt);
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/**
 * The end the date field stands for: the end of that day (23:59:59) in the operator's local time, as an ISO time in
 * UTC; null for an empty field (no end) or a date that cannot be read.
 */
export function endOfDayIso(value: string): string | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  if (!match) return null;
  const end = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]), 23, 59, 59);
  return Number.isNaN(end.getTime()) ? null : end.toISOString();
}
