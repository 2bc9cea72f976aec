import { withAccount, type AccountAuth } from '../auth/guard.ts';
import { hasPermission } from '../auth/permissions.ts';
import type { Deps } from '../deps.ts';
import { gameCatalog, type GameCatalog } from '../game-catalog.ts';
import { badRequest, conflict, notAllowed, notFound } from '../http/errors.ts';
import { noContent, ok } from '../http/reply.ts';
import type { RequestContext, Router } from '../http/router.ts';
import {
  bool,
  checkBody,
  integer,
  isoTime,
  listOf,
  nullable,
  numberIn,
  objectOf,
  oneOf,
  text,
  type Check,
  type Checked,
} from '../http/validate.ts';
import { namedVersion, saveVersioned } from '../http/record-version.ts';
import { FIRST_VERSION } from '../store/record-versions.ts';
import type { RewardRecord } from '../store/rewards.ts';
import { storedEconomy } from './economy.ts';

/** The most give commands one claim may send, and the most dinos one kit may give. */
export const MAX_CLAIM_COMMANDS = 200;
export const MAX_KIT_DINOS = 50;
const KIT_NAME = /^[a-z0-9_-]{1,32}$/;

export const KIT_TEXTS = {
  noKey: "You don't have permission to change kits.",
  badName: 'A kit name uses a to z, 0 to 9, - and _ only, at most 32 characters.',
  allServers: 'Only users with every server can make a kit for all servers. Pick your servers instead.',
  elsewhere: "This kit is on servers you can't manage.",
  notFound: "There's no kit with this id on your account.",
  unknownItem: (name: string) => `${name} isn't an item in the game catalog.`,
  unknownDino: (name: string) => `${name} isn't a creature in the game catalog.`,
  taken: (name: string) => `There's already a kit called /kit ${name}.`,
  notYourServer: (id: string) => `The server ${id} isn't one of your servers.`,
  tooManyCommands: (count: number) => `A claim may send at most ${MAX_CLAIM_COMMANDS} give commands; this kit sends ${count}.`,
  tooManyDinos: (count: number) => `A kit may give at most ${MAX_KIT_DINOS} dinos; this one gives ${count}.`,
  untilBeforeFrom: 'The end date has to be after the start.',
  sameHours: 'The hours need a start and end that differ.',
  noDays: 'Pick at least one day.',
  playHours: 'The most hours played has to be more than the least.',
} as const;

const blueprintIn = (set: (catalog: GameCatalog) => ReadonlySet<string>, refusal: (name: string) => string): Check<string> => (value, name) => {
  const blueprint = text({ min: 1, max: 300 })(value, name);
  if (!set(gameCatalog()).has(blueprint)) throw badRequest(refusal(blueprint.slice(blueprint.lastIndexOf('/') + 1).split('.')[0] ?? blueprint));
  return blueprint;
};

const points8 = listOf(integer(0, 255), 8);
const exactly = <T,>(check: Check<T[]>, length: number): Check<T[]> => (value, name) => {
  const list = check(value, name);
  if (list.length !== length) throw badRequest(`${name} must have ${length} entries.`);
  return list;
};

const kitItem = objectOf({
  blueprint: blueprintIn((catalog) => catalog.items, KIT_TEXTS.unknownItem),
  qty: integer(1, 1_000_000),
  quality: numberIn(0, 1000),
  bp: bool,
  stack: nullable(integer(1, 1_000_000)),
});

const kitDino = objectOf({
  blueprint: blueprintIn((catalog) => catalog.species, KIT_TEXTS.unknownDino),
  count: integer(1, 50),
  pair: bool,
  wild: exactly(points8, 8),
  tamed: exactly(points8, 8),
  colors: exactly(listOf(integer(0, 255), 6), 6),
});

const claimLimit = nullable(objectOf({ limit: integer(1, 100_000), period: oneOf(['day', 'week', 'ever'] as const) }));
const isoText: Check<string> = (value, name) => new Date(isoTime(value, name)).toISOString();
const optionalText = (max: number): Check<string | null> => (value, name) => {
  if (value === null || value === undefined) return null;
  const trimmed = text({ trim: true, max })(value, name);
  return trimmed === '' ? null : trimmed;
};
const withDefault = <T,>(check: Check<T>, fallback: T): Check<T> => (value, name) => (value === undefined ? fallback : check(value, name));

const rulesShape = {
  cost: withDefault(integer(0, 1_000_000_000), 0),
  freeUses: withDefault(integer(0, 1000), 0),
  cooldownSec: withDefault(integer(0, 8760 * 3600), 0),
  perPlayer: withDefault(claimLimit, null),
  perTribe: withDefault(claimLimit, null),
  stock: withDefault(nullable(integer(1, 10_000_000)), null),
  from: withDefault(nullable(isoText), null),
  until: withDefault(nullable(isoText), null),
  schedule: withDefault(
    nullable(objectOf({ days: listOf(integer(0, 6), 7), startMin: integer(0, 1439), endMin: integer(0, 1439) })),
    null,
  ),
  minPlayHours: withDefault(nullable(numberIn(0, 100_000)), null),
  maxPlayHours: withDefault(nullable(numberIn(0, 100_000)), null),
  hidden: withDefault(bool, false),
  category: optionalText(64),
  description: optionalText(200),
};

const kitShape = {
  name: (value: unknown, name: string) => {
    const kitName = text({ max: 32 })(value, name);
    if (!KIT_NAME.test(kitName)) throw badRequest(KIT_TEXTS.badName);
    return kitName;
  },
  enabled: bool,
  serverIds: nullable(listOf(text({ min: 1, max: 64 }), 500)),
  dinoDelivery: oneOf(['unclaim', 'cryo'] as const),
  items: listOf(kitItem, 1000),
  dinos: listOf(kitDino, 1000),
  rules: (value: unknown, name: string) => objectOf(rulesShape)(value ?? {}, name),
};

type KitBody = Checked<typeof kitShape>;

export function claimCommands(items: readonly { qty: number; stack: number | null }[]): number {
  return items.reduce((sum, item) => sum + Math.ceil(item.qty / (item.stack ?? item.qty)), 0);
}

export function kitDinoCount(dinos: readonly { count: number; pair: boolean }[]): number {
  return dinos.reduce((sum, dino) => sum + dino.count * (dino.pair ? 2 : 1), 0);
}

/** A kit body as sent, checked: its fields and nothing else, with the limits the service holds to. */
export function checkKit(body: unknown): KitBody {
  const kit = checkBody(body, kitShape);
  const { rules } = kit;
  const commands = claimCommands(kit.items);
  if (commands > MAX_CLAIM_COMMANDS) throw badRequest(KIT_TEXTS.tooManyCommands(commands));
  const dinos = kitDinoCount(kit.dinos);
  if (dinos > MAX_KIT_DINOS) throw badRequest(KIT_TEXTS.tooManyDinos(dinos));
  if (rules.from !== null && rules.until !== null && Date.parse(rules.until) <= Date.parse(rules.from)) throw badRequest(KIT_TEXTS.untilBeforeFrom);
  if (rules.schedule) {
    if (rules.schedule.startMin === rules.schedule.endMin) throw badRequest(KIT_TEXTS.sameHours);
    if (rules.schedule.days.length === 0) throw badRequest(KIT_TEXTS.noDays);
    rules.schedule.days = [...new Set(rules.schedule.days)].sort((a, b) => a - b);
  }
  if (rules.minPlayHours !== null && rules.maxPlayHours !== null && rules.maxPlayHours <= rules.minPlayHours) throw badRequest(KIT_TEXTS.playHours);
  return { ...kit, serverIds: kit.serverIds === null ? null : [...new Set(kit.serverIds)] };
}

const PERIOD_TEXT = { day: 'a day', week: 'a week', ever: 'in all' } as const;
const DAY_NAMES = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
const clock = (minutes: number) => `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;

/** One line on the rules, for the list. */
export function rulesSummary(rules: KitBody['rules'], currency: string): string | undefined {
  const parts: string[] = [];
  if (rules.cost > 0) parts.push(`${rules.cost.toLocaleString('en-US')} ${currency}${rules.freeUses > 0 ? ` after ${rules.freeUses} free` : ''}`);
  if (rules.cooldownSec > 0) parts.push(`every ${Math.round((rules.cooldownSec / 3600) * 10) / 10} h`);
  if (rules.perPlayer) parts.push(`${rules.perPlayer.limit} ${PERIOD_TEXT[rules.perPlayer.period]} per player`);
  if (rules.perTribe) parts.push(`${rules.perTribe.limit} ${PERIOD_TEXT[rules.perTribe.period]} per tribe`);
  if (rules.stock !== null) parts.push(`${rules.stock.toLocaleString('en-US')} in stock`);
  if (rules.schedule) parts.push(`${rules.schedule.days.map((day) => DAY_NAMES[day]).join(', ')} ${clock(rules.schedule.startMin)}–${clock(rules.schedule.endMin)}`);
  if (rules.from !== null || rules.until !== null) parts.push('dated');
  if (rules.minPlayHours !== null) parts.push(`${rules.minPlayHours} h played`);
  if (rules.maxPlayHours !== null) parts.push(`first ${rules.maxPlayHours} h only`);
  if (rules.hidden) parts.push('hidden');
  return parts.length === 0 ? undefined : parts.join(', ');
}

function kitView(record: RewardRecord, currency: string): Record<string, unknown> {
  let kit: KitBody;
  try {
    kit = checkKit(record.fields);
  } catch {
    // A stored record the checks no longer accept is shown as it is.
    return { id: record.id, ...record.fields, dinoCount: 0 };
  }
  const summary = rulesSummary(kit.rules, currency);
  return { id: record.id, ...kit, dinoCount: kitDinoCount(kit.dinos), ...(summary === undefined ? {} : { rulesSummary: summary }) };
}

/** A user limited to some servers works on kits of those servers only; "all servers" is not theirs to give. */
function requireServers(auth: AccountAuth, deps: Deps, serverIds: readonly string[] | null, refusal: string): void {
  const own = auth.user.serverIds;
  if (own === null) return;
  if (serverIds === null) throw notAllowed(refusal);
  const outside = serverIds.find((id) => !own.includes(id));
  if (outside !== undefined) {
    const server = deps.store.servers.get(outside);
    throw notAllowed(server && server.accountId === auth.account.id ? `${server.name} isn't one of your servers.` : KIT_TEXTS.notYourServer(outside));
  }
}

/**
 * Kits: every user of the account reads them (a user limited to some servers sees the kits that reach one of its
 * servers); creating, changing and deleting needs `commands.edit`, and a limited user may only touch kits that stay
 * within its own servers.
 */
export function registerKitRoutes(router: Router, deps: Deps): void {
  const { rewards } = deps.store;
  gameCatalog();

  const currencyOf = (accountId: string) => storedEconomy(deps, accountId).settings.currency;
  const visible = (auth: AccountAuth, record: RewardRecord) => {
    const own = auth.user.serverIds;
    const ids = record.fields.serverIds;
    // A kit on no server yet counts as within anyone's servers, so its maker can go on with it.
    return own === null || ids === null || (Array.isArray(ids) && (ids.length === 0 || ids.some((id) => own.includes(id as string))));
  };
  const kitOf = (ctx: RequestContext, auth: AccountAuth) => {
    const record = rewards.recordOf('kit', auth.account.id, ctx.params.id ?? '');
    if (!record || !visible(auth, record)) throw notFound(KIT_TEXTS.notFound);
    return record;
  };
  const requireEdit = (auth: AccountAuth) => {
    if (!hasPermission(auth.user, 'commands.edit')) throw notAllowed(KIT_TEXTS.noKey);
  };
  const requireUniqueName = (auth: AccountAuth, name: string, id: string | null) => {
    if (rewards.listOf('kit', auth.account.id).some((kit) => kit.id !== id && kit.fields.name === name)) throw conflict(KIT_TEXTS.taken(name));
  };
  const requireKnownServers = (auth: AccountAuth, serverIds: readonly string[] | null) => {
    for (const id of serverIds ?? []) {
      const server = deps.store.servers.get(id);
      if (!server || server.accountId !== auth.account.id) throw badRequest(KIT_TEXTS.notYourServer(id));
    }
  };

  router.get(
    '/account/kits',
    withAccount(deps, (_ctx, auth) => {
      const currency = currencyOf(auth.account.id);
      const versions = deps.store.versions.versionsOf(auth.account.id, 'kit');
      return ok(rewards.listOf('kit', auth.account.id).filter((record) => visible(auth, record)).map((record) => ({ ...kitView(record, currency), version: versions.get(record.id) ?? FIRST_VERSION })));
    }),
  );

  router.post(
    '/account/kits',
    withAccount(deps, async (ctx, auth) => {
      requireEdit(auth);
      const kit = checkKit(await ctx.body());
      requireServers(auth, deps, kit.serverIds, KIT_TEXTS.allServers);
      requireKnownServers(auth, kit.serverIds);
      requireUniqueName(auth, kit.name, null);
      const record = rewards.addRecord('kit', auth.account.id, kit);
      return ok({ ...kitView(record, currencyOf(auth.account.id)), version: FIRST_VERSION });
    }),
  );

  router.patch(
    '/account/kits/:id',
    withAccount(deps, async (ctx, auth) => {
      requireEdit(auth);
      // The body first: the kit is looked up and written only once it has arrived, so a kit deleted meanwhile stays deleted.
      const body = await ctx.body();
      const record = kitOf(ctx, auth);
      requireServers(auth, deps, (record.fields.serverIds ?? null) as string[] | null, KIT_TEXTS.elsewhere);
      const kit = checkKit(body);
      requireServers(auth, deps, kit.serverIds, KIT_TEXTS.allServers);
      // Ids of servers the account no longer has may stay on a kit; new ones must be the account's.
      requireKnownServers(auth, (kit.serverIds ?? []).filter((id) => !((record.fields.serverIds ?? []) as string[]).includes(id)));
      requireUniqueName(auth, kit.name, record.id);
      const saved: RewardRecord = { ...record, fields: kit };
      const { version } = saveVersioned(deps.store, { accountId: auth.account.id, kind: 'kit', id: record.id }, namedVersion(ctx, body), () => {
        if (!rewards.saveRecord('kit', saved)) throw notFound(KIT_TEXTS.notFound);
      });
      return ok({ ...kitView(saved, currencyOf(auth.account.id)), version });
    }),
  );

  router.delete(
    '/account/kits/:id',
    withAccount(deps, (ctx, auth) => {
      requireEdit(auth);
      const record = kitOf(ctx, auth);
      requireServers(auth, deps, (record.fields.serverIds ?? null) as string[] | null, KIT_TEXTS.elsewhere);
      deps.store.transaction(() => {
        rewards.dropRecord('kit', auth.account.id, record.id);
        deps.store.versions.drop(auth.account.id, 'kit', record.id);
      });
      return noContent();
    }),
  );
}
