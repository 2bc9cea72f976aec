import { permissionKeys, type PermissionKey } from '../core/access.ts';

// The permission choices of App Permissions and the pure rules of its editor and list.

export interface PermissionChoice {
  readonly key: PermissionKey;
  readonly label: string;
  readonly hint: string;
  /** The key only works for a user who covers every server. */
  readonly everyServerOnly: boolean;
}

export const permissionChoices: readonly PermissionChoice[] = [
  { key: 'bots.manage', label: 'Bots', hint: 'Start, stop and restart bots, and move them between servers', everyServerOnly: false },
  { key: 'servers.manage', label: 'Servers', hint: 'Add, rename and remove servers', everyServerOnly: false },
  { key: 'requests.view', label: 'Requests and players', hint: 'See chat command history and the Players page', everyServerOnly: false },
  { key: 'commands.edit', label: 'Chat commands and kits', hint: 'Change commands, cooldowns and kits', everyServerOnly: true },
  { key: 'moderation.edit', label: 'Moderation and cross-chat', hint: 'Change the chat filter, name filter and cross-chat', everyServerOnly: true },
  { key: 'events.edit', label: 'Events', hint: 'Run scavenger hunts, giveaways and loot pools', everyServerOnly: false },
  { key: 'economy.edit', label: 'Points and playtime', hint: 'Change points settings and boosts, and give or take points', everyServerOnly: true },
  { key: 'data.wipe', label: 'Wipe data', hint: 'Clear balances, playtime, cooldowns and player data under Wipe Management', everyServerOnly: false },
  { key: 'trackers.edit', label: 'Discord trackers', hint: 'Change trackers and their webhooks', everyServerOnly: true },
  { key: 'users.manage', label: 'App permissions', hint: 'Add and change users, with no more than they have themselves', everyServerOnly: false },
];

/** A user of the account as GET /account/users answers it. */
export interface AccountUser {
  readonly id: string;
  readonly username: string;
  readonly owner: boolean;
  readonly permissions: 'all' | readonly string[];
  readonly serverIds: readonly string[] | null;
  readonly disabled: boolean;
  /** The service's version of the user's record, named by a save so it never undoes a newer one unseen. */
  readonly version?: number;
}

/** null: every server of the account, also later ones. */
export type ServerScope = readonly string[] | null;

/** The keys a user holds: "all" stands for every key, so an editor shows them all ticked. */
export function heldKeys(permissions: AccountUser['permissions']): PermissionKey[] {
  if (permissions === 'all') return [...permissionKeys];
  return permissionKeys.filter((key) => permissions.includes(key));
}

/** The "Can" column: "Everything", "View only", or the held choices' labels in the order of the choices. */
export function canSummary(permissions: AccountUser['permissions']): string {
  if (permissions === 'all') return 'Everything';
  const labels = permissionChoices.filter((choice) => permissions.includes(choice.key)).map((choice) => choice.label);
  return labels.length === 0 ? 'View only' : labels.join(', ');
}

export function serversSummary(serverIds: ServerScope): string {
  if (serverIds === null) return 'All';
  if (serverIds.length === 0) return 'None';
  return `${serverIds.length} server${serverIds.length === 1 ? '' : 's'}`;
}

/** Same members, whatever the order. */
export function sameSet(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((id) => b.includes(id)) && b.every((id) => a.includes(id));
}

export function sameScope(a: ServerScope, b: ServerScope): boolean {
  if (a === null || b === null) return a === b;
  return sameSet(a, b);
}

export function toggled<T extends string>(list: readonly T[], item: T, on: boolean): T[] {
  const without = list.filter((entry) => entry !== item);
  return on ? [...without, item] : without;
}

/** Extra users (all but the owner) against the plan's limit. */
export function planUse(users: readonly AccountUser[] | undefined, maxUsers: number): { extra: number; full: boolean } {
  const extra = users?.filter((user) => !user.owner).length ?? 0;
  return { extra, full: extra >= maxUsers };
}
