import { notAllowed } from '../http/errors.ts';

export const PERMISSION_KEYS = [
  'bots.manage',
  'servers.manage',
  'requests.view',
  'commands.edit',
  'moderation.edit',
  'events.edit',
  'economy.edit',
  'data.wipe',
  'trackers.edit',
  'users.manage',
] as const;

export type PermissionKey = (typeof PERMISSION_KEYS)[number];

/**
 * Keys whose gate the owner flag opens on its own. The other gates look at the key list only; owners are given
 * every key, so they pass those too.
 */
const OWNER_PASSES: ReadonlySet<PermissionKey> = new Set([
  'bots.manage',
  'moderation.edit',
  'events.edit',
  'economy.edit',
  'data.wipe',
  'users.manage',
]);

/** What the access rules need to know about a user. */
export interface Grantee {
  readonly admin: boolean;
  readonly owner: boolean;
  readonly permissions: readonly PermissionKey[];
  /** null: every server of the account, also later ones; a list: only those. */
  readonly serverIds: readonly string[] | null;
}

export function hasPermission(user: Grantee, key: PermissionKey): boolean {
  if (user.owner && OWNER_PASSES.has(key)) return true;
  return user.permissions.includes(key);
}

function coversEveryServer(user: Grantee): boolean {
  return user.serverIds === null;
}

function coversServer(user: Grantee, serverId: string | null): boolean {
  if (user.serverIds === null) return true;
  return serverId !== null && user.serverIds.includes(serverId);
}

export type ServerScope =
  /** The change touches one server (or none, for a thing that is on no server). */
  | { readonly serverId: string | null }
  /** The change applies to the whole account. */
  | { readonly everyServer: true };

/** The refusal texts of one kind of change; the defaults fit any change. */
export interface RefusalTexts {
  readonly noKey?: string;
  /** The thing is on no server, and the user does not cover every server. */
  readonly onNoServer?: string;
  /** The thing is on a server the user does not cover. */
  readonly elsewhere?: string;
  /** The change applies to the whole account, and the user does not cover every server. */
  readonly accountWide?: string;
}

/**
 * The one gate of every change a route makes: refuses with 403 unless the user holds the key and covers the servers
 * the change touches. A thing that is on no server can only be changed by a user who covers every server.
 */
export function requirePermission(user: Grantee, key: PermissionKey, scope: ServerScope, texts: RefusalTexts = {}): void {
  if (!hasPermission(user, key)) throw notAllowed(texts.noKey);
  if ('everyServer' in scope) {
    if (!coversEveryServer(user)) throw notAllowed(texts.accountWide ?? 'Only a user who covers every server can change this.');
    return;
  }
  if (!coversServer(user, scope.serverId)) {
    const fallback = "You can't change things on this server.";
    throw notAllowed((scope.serverId === null ? texts.onNoServer : texts.elsewhere) ?? fallback);
  }
}
