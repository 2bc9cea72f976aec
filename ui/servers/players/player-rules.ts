import { withQuery } from '../../core/service-path.ts';

// What the directory and the panel count and label; the service does the rest.

export interface PlayerServerSummary {
  readonly serverId: string;
  readonly server: string;
  readonly online: boolean;
}

export interface PlayerSummary {
  readonly key: string;
  readonly online: boolean;
  readonly gamertag: string | null;
  readonly name: string | null;
  readonly tribe: string | null;
  readonly tribes: readonly { readonly tribe: string }[];
  readonly servers: readonly PlayerServerSummary[];
  readonly lastSeen: string;
}

export interface PlayerList {
  readonly players: readonly PlayerSummary[];
  readonly total: number;
  readonly pageSize: number;
  readonly onlineNow: number;
}

/** Pages of the list: at least one, and one for a page size of 0 rather than a division by it. */
export function playerPageCount(total: number, pageSize: number): number {
  return pageSize > 0 ? Math.max(1, Math.ceil(total / pageSize)) : 1;
}

/** Distinct earlier tribe names, the current one left out. */
export function earlierTribes(player: Pick<PlayerSummary, 'tribe' | 'tribes'>): number {
  return new Set(player.tribes.map((record) => record.tribe).filter((tribe) => tribe !== player.tribe)).size;
}

export function displayName(player: Pick<PlayerSummary, 'gamertag' | 'name'>, fallback = 'Unknown'): string {
  return player.gamertag || player.name || fallback;
}

/** Whether the list is narrowed: a search, a status other than everyone, or a server. */
export function filtersActive(q: string, status: string, serverId: string): boolean {
  return q !== '' || status !== 'all' || serverId !== '';
}

/** The command as typed: "/kit Starter", "/tp Base", or the bare word. */
export function commandText(command: string, name: string | null | undefined): string {
  return command === 'kit' || command === 'tp' ? `/${command} ${name ?? ''}`.trimEnd() : `/${command}`;
}

const actionLabels: Readonly<Record<string, string>> = { warn: 'Warned for', kick: 'Kicked for', ban: 'Banned for', rename: 'Renamed for' };

export function actionLabel(action: string): string {
  return Object.hasOwn(actionLabels, action) ? (actionLabels[action] as string) : action;
}

/** The list request: `q` always (also empty), then status and page, and the server only when one is chosen. */
export function playersPath(q: string, status: string, page: number, serverId: string): string {
  return withQuery(`/account/players?q=${encodeURIComponent(q)}`, { status, page, serverId });
}
