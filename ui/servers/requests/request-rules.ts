import type { Tone } from '../../core/tone.ts';

/** How many of the latest requests the screen shows; its status line says so too. */
export const REQUEST_FEED_SIZE = 25;
/** The feed loads again this often while the screen is open. */
export const REQUESTS_POLL_MS = 15_000;

/** One chat command a player used, as the service answers it. */
export interface RequestRecord {
  id: string;
  at: string;
  player: { name?: string; tribe?: string } | null;
  command: string;
  kit: string;
  serverId: string | null;
  status: string;
  total: number;
  done: number;
  detail: string | null;
  rawDetail: string | null;
}

const RUNNING_LABELS: Readonly<Record<string, string>> = { kit: 'Delivering', tp: 'Teleporting' };
const DONE_LABELS: Readonly<Record<string, string>> = { kit: 'Delivered', tp: 'Teleported' };

/** The Result badge: finished, failed, or still running, in the command's own words. */
export function requestResult(command: string, status: string): { label: string; tone: Tone } {
  if (status === 'done') return { label: DONE_LABELS[command] ?? 'Done', tone: 'ok' };
  if (status === 'failed') return { label: 'Failed', tone: 'err' };
  return { label: RUNNING_LABELS[command] ?? 'Running', tone: 'warn' };
}

/** "3 of 5 dinos" for a kit with dinos to deliver; null otherwise. */
export function deliveryText(request: Pick<RequestRecord, 'command' | 'total' | 'done'>): string | null {
  return request.command === 'kit' && request.total > 0 ? `${request.done} of ${request.total} dinos` : null;
}

/**
 * The server's name among the account's servers, "Removed server" when it is not one of them (or not given); empty
 * while the servers are not known yet, so no row reads "Removed server" for a moment.
 */
export function serverLabel(serverId: string | null, names: ReadonlyMap<string, string> | null): string {
  if (names === null) return '';
  return (serverId === null ? undefined : names.get(serverId)) ?? 'Removed server';
}
