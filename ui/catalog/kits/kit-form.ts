import { claimCommands, counted, maxClaimCommands, type KitItem } from '../../shared/kit-item/kit-item.ts';

export type ClaimPeriod = 'day' | 'week' | 'ever';

export interface ClaimLimit {
  limit: number;
  period: ClaimPeriod;
}

export interface ClaimHours {
  /** Weekdays, 0 = Sunday, ascending. */
  days: number[];
  startMin: number;
  endMin: number;
}

export interface KitRules {
  cost: number;
  freeUses: number;
  cooldownSec: number;
  perPlayer: ClaimLimit | null;
  perTribe: ClaimLimit | null;
  stock: number | null;
  from: string | null;
  until: string | null;
  schedule: ClaimHours | null;
  minPlayHours: number | null;
  maxPlayHours: number | null;
  hidden: boolean;
  category: string | null;
  description: string | null;
}

export interface KitDino {
  blueprint: string;
  count: number;
  pair: boolean;
  wild: number[];
  tamed: number[];
  colors: number[];
}

export type DinoDelivery = 'unclaim' | 'cryo';

/** What a kit's create and change requests carry, and nothing else. */
export interface KitBody {
  name: string;
  enabled: boolean;
  serverIds: string[] | null;
  dinoDelivery: DinoDelivery;
  items: KitItem[];
  dinos: KitDino[];
  rules: KitRules;
}

/** A kit as the service lists it. */
export interface Kit extends Omit<KitBody, 'rules'> {
  id: string;
  rules: Partial<KitRules>;
  dinoCount: number;
  rulesSummary?: string;
}

export const maxKitDinos = 50;
export const kitNamePattern = /^[a-z0-9_-]{1,32}$/;

export const defaultRules: KitRules = {
  cost: 0,
  freeUses: 0,
  cooldownSec: 0,
  perPlayer: null,
  perTribe: null,
  stock: null,
  from: null,
  until: null,
  schedule: null,
  minPlayHours: null,
  maxPlayHours: null,
  hidden: false,
  category: null,
  description: null,
};

export const kitsPath = '/account/kits';

/** The editable body of a listed kit, its rules' missing fields filled from the defaults. */
export function bodyOf(kit: Kit): KitBody {
  return {
    name: kit.name,
    enabled: kit.enabled,
    serverIds: kit.serverIds,
    dinoDelivery: kit.dinoDelivery,
    items: kit.items,
    dinos: kit.dinos,
    rules: { ...defaultRules, ...kit.rules },
  };
}

/** A new kit; a user limited to some servers starts on those servers, never on all of them. */
export function newKit(ownServers: readonly string[] | null): KitBody {
  return {
    name: '',
    enabled: true,
    serverIds: ownServers === null ? null : [...ownServers],
    dinoDelivery: 'unclaim',
    items: [],
    dinos: [],
    rules: { ...defaultRules },
  };
}

/** The body as sent: exactly its fields, an empty description as null. */
export function requestBody(body: KitBody): KitBody {
  const description = body.rules.description?.trim() ?? '';
  return {
    name: body.name,
    enabled: body.enabled,
    serverIds: body.serverIds,
    dinoDelivery: body.dinoDelivery,
    items: body.items,
    dinos: body.dinos,
    rules: { ...body.rules, description: description === '' ? null : body.rules.description },
  };
}

/** The name as typed: lower case, no white space, at most 32 characters. */
export function typedKitName(text: string): string {
  return text.toLowerCase().replace(/\s+/g, '').slice(0, 32);
}

export const kitTexts = {
  badName: 'Use letters, numbers, - and _ only.',
  rulesNote: 'All optional. Limits count per person, on every server and character.',
  untilBeforeFrom: 'The end date has to be after the start.',
  sameHours: 'The hours need a start and end that differ.',
  noDays: 'Pick at least one day.',
  playHours: 'The most hours played has to be more than the least.',
  serversWarning: 'Pick at least one server, or nobody can claim this kit.',
  allServersReadOnly: 'This kit is for all servers, so only users with every server can change it.',
  elsewhereReadOnly: "This kit is also on servers you can't manage, so only users with those servers can change it.",
} as const;

/** Whether the name blocks saving, and the message to show (none for an empty name). */
export function nameProblem(name: string): { blocks: boolean; message: string | null } {
  if (name === '') return { blocks: true, message: null };
  return kitNamePattern.test(name) ? { blocks: false, message: null } : { blocks: true, message: kitTexts.badName };
}

/** The first rule that fails, or null. */
export function rulesProblem(rules: KitRules): string | null {
  if (rules.from !== null && rules.until !== null && Date.parse(rules.until) <= Date.parse(rules.from)) return kitTexts.untilBeforeFrom;
  if (rules.schedule && rules.schedule.startMin === rules.schedule.endMin) return kitTexts.sameHours;
  if (rules.schedule && rules.schedule.days.length === 0) return kitTexts.noDays;
  if (rules.minPlayHours !== null && rules.maxPlayHours !== null && rules.maxPlayHours <= rules.minPlayHours) return kitTexts.playHours;
  return null;
}

export function kitDinoTotal(dinos: readonly Pick<KitDino, 'count' | 'pair'>[]): number {
  return dinos.reduce((sum, dino) => sum + dino.count * (dino.pair ? 2 : 1), 0);
}

export interface CountNote {
  text: string;
  /** ", the most is 200", shown in the error colour, when over the limit. */
  over: string | null;
}

export function itemsNote(items: readonly KitItem[]): CountNote | null {
  if (items.length === 0) return null;
  const commands = claimCommands(items);
  return { text: `A claim sends ${counted(commands, 'command')}`, over: commands > maxClaimCommands ? `, the most is ${maxClaimCommands}` : null };
}

export function dinosNote(dinos: readonly KitDino[]): CountNote | null {
  const total = kitDinoTotal(dinos);
  if (total === 0) return null;
  return { text: counted(total, 'dino'), over: total > maxKitDinos ? `, the most is ${maxKitDinos}` : null };
}

/** The list row's contents line. */
export function contentsLine(kit: Pick<Kit, 'items' | 'dinoCount'>): string {
  const parts: string[] = [];
  if (kit.items.length > 0) parts.push(counted(kit.items.length, 'item'));
  if (kit.dinoCount > 0) parts.push(counted(kit.dinoCount, 'dino'));
  return parts.length === 0 ? 'Empty' : parts.join(', ');
}

/** Hours shown for a cooldown in seconds (empty for 0), and back. */
export const cooldownHours = {
  shown: (seconds: number): number | null => (seconds === 0 ? null : seconds / 3600),
  stored: (hours: number | null): number => (hours === null ? 0 : Math.round(hours * 3600)),
};

const pad = (value: number) => String(value).padStart(2, '0');

/** An ISO instant as the value of a local date-time field (to the minute), and a field's value back as ISO. */
export const localDateTime = {
  shown(iso: string | null): string {
    if (iso === null) return '';
    const date = new Date(iso);
    if (Number.isNaN(date.getTime())) return '';
    return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}T${pad(date.getHours())}:${pad(date.getMinutes())}`;
  },
  stored(value: string): string | null {
    if (value === '') return null;
    const date = new Date(value);
    return Number.isNaN(date.getTime()) ? null : date.toISOString();
  },
};

/** Minutes after midnight as "HH:MM", and a time field's value back (a missing part counts as 0). */
export const clockTime = {
  shown: (minutes: number) => `${pad(Math.floor(minutes / 60))}:${pad(minutes % 60)}`,
  stored(value: string): number {
    const [hours = '0', minutes = '0'] = value.split(':');
    const h = Number.parseInt(hours, 10);
    const m = Number.parseInt(minutes, 10);
    return (Number.isFinite(h) ? h : 0) * 60 + (Number.isFinite(m) ? m : 0);
  },
};

/** Hours switched on: every day, 18:00 to 22:00. */
export const defaultHours: ClaimHours = { days: [0, 1, 2, 3, 4, 5, 6], startMin: 1080, endMin: 1320 };

export function toggledDay(days: readonly number[], day: number): number[] {
  return days.includes(day) ? days.filter((each) => each !== day) : [...days, day].sort((a, b) => a - b);
}

/** A limit first set gets the period "day"; emptied it is no limit. */
export function limitEdit(current: ClaimLimit | null, limit: number | null): ClaimLimit | null {
  if (limit === null) return null;
  return { limit, period: current?.period ?? 'day' };
}

/** The JSON text the editor compares to tell whether a kit has changes. */
/** Whether a user limited to `own` servers (null: every server) may change a kit on `serverIds`: only one within them. */
export function kitWithin(serverIds: readonly string[] | null, own: readonly string[] | null): boolean {
  if (own === null) return true;
  return serverIds !== null && serverIds.every((id) => own.includes(id));
}

/** Why a limited user sees a kit read-only. */
export function kitScopeReason(serverIds: readonly string[] | null): string {
  return serverIds === null ? kitTexts.allServersReadOnly : kitTexts.elsewhereReadOnly;
}

export function bodyText(body: KitBody): string {
  return JSON.stringify(requestBody(body));
}
