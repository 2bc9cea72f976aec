import type { Session } from './session-record.ts';

// Who may do what, answered from the session alone, so that no screen works out a right on its own.

export const permissionKeys = [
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

export type PermissionKey = (typeof permissionKeys)[number];

interface KeyGate {
  readonly kind: 'key';
  readonly key: PermissionKey;
  /** The owner flag alone opens the gate; otherwise only the key list counts. */
  readonly ownerPasses: boolean;
  /** Changing it needs a user who covers every server (`serverIds` null). */
  readonly everyServer: boolean;
}

interface OwnerGate {
  readonly kind: 'owner';
}

type GateRule = KeyGate | OwnerGate;

const key = (k: PermissionKey, ownerPasses: boolean, everyServer: boolean): KeyGate => ({
  kind: 'key',
  key: k,
  ownerPasses,
  everyServer,
});
const ownerOnly: OwnerGate = { kind: 'owner' };

/** Every gate of the account screens, named after what it guards. */
export const gateRules = {
  /** Bots page: the side panel's controls (start, stop, restart, auto-join, move, cancel a pending start). */
  manageBots: key('bots.manage', true, false),
  /** Requests, Leaderboards and Players screens. */
  viewRequests: key('requests.view', false, false),
  /** Kits screen: create, edit, delete kits. */
  editKits: key('commands.edit', false, false),
  /** Commands screen: player commands and teleport places. */
  editCommands: key('commands.edit', false, true),
  /** Moderation filters and Cross-chat. */
  editModeration: key('moderation.edit', true, true),
  /** Scavenger hunt, Drop party, Giveaway and Loot pools; a holder limited to some servers may only look. */
  editEvents: key('events.edit', true, true),
  /** Points and playtime, giving and taking points, Points boosts. */
  editEconomy: key('economy.edit', true, true),
  /** The "Data" group and Wipe Management; a holder limited to some servers wipes only on servers. */
  wipeData: key('data.wipe', true, false),
  /** Trackers screen. */
  editTrackers: key('trackers.edit', false, true),
  /** The "Permissions" group and App Permissions; a holder grants only keys they hold themselves. */
  manageUsers: key('users.manage', true, false),
  /** API keys, webhooks and the call log. */
  manageApi: ownerOnly,
  /** Delete account. */
  deleteAccount: ownerOnly,
  /** Nitrado token list: link, refresh, remove. */
  manageNitrado: ownerOnly,
  /** The "Changes" history on App Permissions. */
  viewChanges: ownerOnly,
  /** The sign-in alert setting on App Permissions. */
  editSignInAlert: ownerOnly,
  /** Issuing a new token for another user. */
  issueUserTokens: ownerOnly,
} as const satisfies Record<string, GateRule>;

export type GateName = keyof typeof gateRules;

export interface GateAnswer {
  /** The user has the right: the key, or the owner flag where it counts. */
  readonly holds: boolean;
  /** The user may use what the gate guards: holds the right and covers enough servers. */
  readonly allowed: boolean;
  /**
   * Holds the right but covers only some servers: screens that need every server show themselves read-only with
   * their note; the others limit the user to those servers.
   */
  readonly scoped: boolean;
}

export interface Access {
  /** An operator of the service: the operator console, and no account screen. */
  readonly operator: boolean;
  /** The owner of the account. */
  readonly owner: boolean;
  /** Covers every server of the account, also ones added later. */
  readonly everyServer: boolean;
  /** null: every server; a list: only those. */
  readonly serverIds: readonly string[] | null;
  gate(name: GateName): GateAnswer;
  /** Shorthand for `gate(name).allowed`. */
  can(name: GateName): boolean;
  /** Whether the user may tick or untick this key for another user. */
  mayGrant(key: PermissionKey): boolean;
  /** Whether the user may see or change things on this server. */
  coversServer(serverId: string): boolean;
}

const closed: GateAnswer = { holds: false, allowed: false, scoped: false };

export function accessOf(session: Session | null): Access {
  const user = session?.me.user;
  const operator = user?.admin === true;
  // An operator works only in the operator console, whatever the rest of the record says.
  const member = user !== undefined && !operator;
  const owner = member && user.owner === true;
  const permissions: readonly string[] = member && Array.isArray(user.permissions) ? user.permissions : [];
  const serverIds = member ? (user.serverIds ?? null) : null;
  const everyServer = member && serverIds === null;

  const gate = (name: GateName): GateAnswer => {
    if (!member) return closed;
    const rule: GateRule = gateRules[name];
    if (rule.kind === 'owner') return owner ? { holds: true, allowed: true, scoped: false } : closed;
    const holds = (rule.ownerPasses && owner) || permissions.includes(rule.key);
    if (!holds) return closed;
    return { holds, allowed: !rule.everyServer || everyServer, scoped: !everyServer };
  };

  return {
    operator,
    owner,
    everyServer,
    serverIds,
    gate,
    can: (name) => gate(name).allowed,
    mayGrant: (k) => owner || (member && permissions.includes(k)),
    coversServer: (serverId) => member && (serverIds === null || serverIds.includes(serverId)),
  };
}
