import { withAccount, type AccountAuth } from '../auth/guard.ts';
import { requirePermission } from '../auth/permissions.ts';
import { CHAT_COMMANDS } from '../demo/demo-rewards.ts';
import type { Deps } from '../deps.ts';
import { badRequest, conflict, notFound } from '../http/errors.ts';
import { noContent, ok } from '../http/reply.ts';
import type { RequestContext, Router } from '../http/router.ts';
import { bool, checkBody, integer, numberIn, optional, text, type Check, type Checked } from '../http/validate.ts';
import { namedVersion, saveVersioned } from '../http/record-version.ts';
import { FIRST_VERSION } from '../store/record-versions.ts';
import type { RewardRecord } from '../store/rewards.ts';

export const COMMAND_TEXTS = {
  noKey: "You don't have permission to change chat commands.",
  accountWide: "These work on all the account's servers, so only users with every server can change them.",
  unknownCommand: (name: string) => `There's no chat command /${name}.`,
  nothingToChange: 'Give enabled, cooldownSec and cost, or anyTamed.',
  costWithoutCooldown: 'Give cooldownSec and cost together.',
  anyTamedOnlyImprint: 'Only /imprint has the grown dinos setting.',
  placeNotFound: "There's no teleport place with this id on your account.",
  badPlaceName: 'A place name uses a to z, 0 to 9, - and _ only, at most 32 characters.',
  placeTaken: (name: string) => `There's already a place called /tp ${name} on this map.`,
} as const;

const PLACE_NAME = /^[a-z0-9_-]{1,32}$/;
const COORDINATE = 10_000_000;

/** A map text's key: lower case, one trailing "_p" off, only a-z and 0-9 left; equal keys name the same map. */
export function mapKey(map: string): string {
  return map.toLowerCase().replace(/_p$/, '').replace(/[^a-z0-9]/g, '');
}

const placeName: Check<string> = (value, name) => {
  const word = text({ max: 32 })(value, name);
  if (!PLACE_NAME.test(word)) throw badRequest(COMMAND_TEXTS.badPlaceName);
  return word;
};

const placeShape = {
  name: placeName,
  map: text({ trim: true, min: 1, max: 64 }),
  x: numberIn(-COORDINATE, COORDINATE),
  y: numberIn(-COORDINATE, COORDINATE),
  z: numberIn(-COORDINATE, COORDINATE),
  delaySec: integer(0, 300),
  cooldownSec: integer(0, 604_800),
  cost: integer(0, 1_000_000_000),
  enabled: bool,
};

type PlaceBody = Checked<typeof placeShape>;

const commandChange = {
  enabled: optional(bool),
  cooldownSec: optional(integer(0, 604_800)),
  cost: optional(integer(0, 1_000_000_000)),
  anyTamed: optional(bool),
};

/** The account's commands in their order; an account that changed none has the built-in settings. */
function commandsOf(deps: Deps, accountId: string): Record<string, unknown>[] {
  const stored = deps.store.rewards.commandsOf(accountId);
  const byName = new Map(stored.map((command) => [command.name as string, command]));
  const known = CHAT_COMMANDS.map((command) => byName.get(command.name) ?? { ...command });
  const others = stored.filter((command) => !CHAT_COMMANDS.some((each) => each.name === command.name));
  return [...known, ...others];
}

function placeView(record: RewardRecord): Record<string, unknown> {
  return { id: record.id, ...record.fields };
}

/**
 * Built-in chat commands and teleport places. Every user of the account reads them (a user limited to some servers
 * sees the places of its servers' maps); changing either needs `commands.edit` on every server, since they work on
 * all the account's servers.
 */
export function registerCommandRoutes(router: Router, deps: Deps): void {
  const { rewards } = deps.store;
  const requireEdit = (auth: AccountAuth) =>
    requirePermission(auth.user, 'commands.edit', { everyServer: true }, { noKey: COMMAND_TEXTS.noKey, accountWide: COMMAND_TEXTS.accountWide });
  const placeOf = (ctx: RequestContext, auth: AccountAuth) => {
    const record = rewards.recordOf('place', auth.account.id, ctx.params.id ?? '');
    if (!record) throw notFound(COMMAND_TEXTS.placeNotFound);
    return record;
  };
  const requireUniquePlace = (auth: AccountAuth, place: PlaceBody, id: string | null) => {
    const key = mapKey(place.map);
    const taken = rewards.listOf('place', auth.account.id).some((each) => each.id !== id && each.fields.name === place.name && mapKey(String(each.fields.map)) === key);
    if (taken) throw conflict(COMMAND_TEXTS.placeTaken(place.name));
  };

  router.get(
    '/account/commands',
    withAccount(deps, (_ctx, auth) => {
      const accountId = auth.account.id;
      const own = auth.user.serverIds;
      const ownMaps = own === null ? null : new Set(deps.store.serversOf(accountId).filter((server) => own.includes(server.id) && server.map).map((server) => mapKey(server.map ?? '')));
      const places = rewards.listOf('place', accountId).filter((record) => ownMaps === null || ownMaps.has(mapKey(String(record.fields.map))));
      const versions = { command: deps.store.versions.versionsOf(accountId, 'command'), place: deps.store.versions.versionsOf(accountId, 'place') };
      return ok({
        commands: commandsOf(deps, accountId).map((command) => ({ ...command, version: versions.command.get(String(command.name)) ?? FIRST_VERSION })),
        places: places.map((record) => ({ ...placeView(record), version: versions.place.get(record.id) ?? FIRST_VERSION })),
      });
    }),
  );

  router.put(
    '/account/commands/:name',
    withAccount(deps, async (ctx, auth) => {
      requireEdit(auth);
      const name = ctx.params.name ?? '';
      const body = await ctx.body();
      const commands = commandsOf(deps, auth.account.id);
      const position = commands.findIndex((command) => command.name === name);
      const command = commands[position];
      if (!command) throw notFound(COMMAND_TEXTS.unknownCommand(name));
      const change = checkBody(body, commandChange);
      if (change.enabled === undefined && change.cooldownSec === undefined && change.cost === undefined && change.anyTamed === undefined) {
        throw badRequest(COMMAND_TEXTS.nothingToChange);
      }
      if ((change.cooldownSec === undefined) !== (change.cost === undefined)) throw badRequest(COMMAND_TEXTS.costWithoutCooldown);
      if (change.anyTamed !== undefined && name !== 'imprint') throw badRequest(COMMAND_TEXTS.anyTamedOnlyImprint);
      const { name: _name, ...fields } = command;
      void _name;
      for (const [key, value] of Object.entries(change)) if (value !== undefined) fields[key] = value;
      const { version } = saveVersioned(deps.store, { accountId: auth.account.id, kind: 'command', id: name }, namedVersion(ctx, body), () =>
        rewards.saveCommand(auth.account.id, name, position, fields),
      );
      return ok({ name, ...fields, version });
    }),
  );

  router.post(
    '/account/teleports',
    withAccount(deps, async (ctx, auth) => {
      requireEdit(auth);
      const place = checkBody(await ctx.body(), placeShape);
      requireUniquePlace(auth, place, null);
      return ok({ ...placeView(rewards.addRecord('place', auth.account.id, place)), version: FIRST_VERSION });
    }),
  );

  router.patch(
    '/account/teleports/:id',
    withAccount(deps, async (ctx, auth) => {
      requireEdit(auth);
      // The body first: the place is looked up and written only once it has arrived, so one deleted meanwhile stays deleted.
      const body = await ctx.body();
      const record = placeOf(ctx, auth);
      const place = checkBody(body, placeShape);
      requireUniquePlace(auth, place, record.id);
      const saved = { ...record, fields: place };
      const { version } = saveVersioned(deps.store, { accountId: auth.account.id, kind: 'place', id: record.id }, namedVersion(ctx, body), () => {
        if (!rewards.saveRecord('place', saved)) throw notFound(COMMAND_TEXTS.placeNotFound);
      });
      return ok({ ...placeView(saved), version });
    }),
  );

  router.delete(
    '/account/teleports/:id',
    withAccount(deps, (ctx, auth) => {
      requireEdit(auth);
      const { id } = placeOf(ctx, auth);
      deps.store.transaction(() => {
        rewards.dropRecord('place', auth.account.id, id);
        deps.store.versions.drop(auth.account.id, 'place', id);
      });
      return noContent();
    }),
  );
}
