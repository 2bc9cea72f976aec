import { discordWebhookPattern } from '../../shared/event-kit/discord-webhook.ts';
import type { Tone } from '../../core/tone.ts';
import { wordListOf } from './word-list.ts';

export interface ChatFilter {
  enabled: boolean;
  words: string[];
  allow: string[];
  kickAt: number;
  banAt: number;
  resetHours: number;
  warnText: string;
  dodges: boolean;
  webhookUrl: string | null;
  webhookSet?: boolean;
}

export interface NameFilter {
  enabled: boolean;
  words: string[];
  prefix: string;
  webhookUrl: string | null;
  webhookSet?: boolean;
}

export interface ModerationAction {
  id: string;
  at: string;
  server: string | null;
  implant: string;
  name: string | null;
  action: string;
  word: string;
  kind: string;
  text: string;
  detail: string | null;
  rawDetail: string | null;
}

export interface ModerationAnswer {
  chat: ChatFilter;
  names: NameFilter;
  actions: ModerationAction[];
}

/** A filter as edited: its word lists also as the texts being typed (absent until typed in). */
export type Edited<T> = T & { texts?: Partial<Record<'words' | 'allow', string>> };

export const moderationPath = '/account/moderation';
export const chatPath = '/account/moderation/chat';
export const namesPath = '/account/moderation/names';
export const moderationTestPath = '/account/moderation/test-webhook';
export const WORD_LIMIT = 500;

export const moderationTexts = {
  title: 'Moderation',
  status: 'Blocked words in chat earn strikes that lead to a kick, then a ban. Players with a banned word in their name get renamed.',
  scopedNote: "The filters cover all the account's servers, so only users with every server can change them.",
  loading: 'Loading…',
  chatTitle: 'Chat filter',
  chatSwitch: 'Chat filter on',
  blocked: 'Blocked words',
  blockedHint: "One per line. Case doesn't matter.",
  blockedPlaceholder: 'noob\nsome phrase',
  allowed: 'Always allowed',
  allowedHint: 'Never counted, even when a blocked word is inside them (class, for ass).',
  allowedPlaceholder: 'class',
  strikes: 'Strikes',
  kickAt: 'Kick at strikes',
  banAt: 'Ban at strikes',
  strikesHint: 'Each blocked message is a strike. 0 means never.',
  banOrder: 'The ban has to come at more strikes than the kick.',
  wearOff: 'Strikes wear off',
  wearOffHint: 'Only strikes from this long ago count. Bans stay until you unban in game.',
  resetHours: 'Hours before strikes wear off',
  warning: 'Warning',
  warningHint: 'Sent to the player in chat before a kick, with their strike count added.',
  warningField: 'Warning message',
  dodges: 'Catch dodges',
  dodgesHint: 'Also catches n.o.o.b, n00b and noooob. Only for words of 3 letters or more.',
  dodgesBox: 'Look through spacing, symbols and repeated letters',
  webhook: 'Discord webhook',
  namesTitle: 'Name filter',
  namesSwitch: 'Name filter on',
  banned: 'Banned in names',
  bannedHint: 'One per line. Dodges are always caught for names.',
  bannedPlaceholder: 'admin\nowner',
  newName: 'New name',
  prefixField: 'New name prefix',
  badPrefix: 'Letters, digits and _ only, up to 16.',
  recentTitle: 'Recent actions',
  nothingYet: 'Nothing yet. Warnings, kicks, bans and renames show here as they happen.',
  columns: ['When', 'Server', 'Player', 'Action', 'Word', 'Message or new name'],
  listed: (n: number) => `${n} listed.`,
  tooMany: (n: number) => `Up to ${WORD_LIMIT} words; this has ${n}.`,
  last: (n: number) => `last ${n}`,
  implant: (implant: string) => `Implant ${implant}`,
} as const;

export const actionBadges: Readonly<Record<string, { label: string; tone: Tone }>> = {
  warn: { label: 'Warned', tone: 'warn' },
  kick: { label: 'Kicked', tone: 'err' },
  ban: { label: 'Banned', tone: 'err' },
  rename: { label: 'Renamed', tone: 'idle' },
};

/** An action code the table does not know shows as itself, in the neutral tone. */
export const actionBadge = (action: string) => actionBadges[action] ?? { label: action, tone: 'idle' as Tone };

const PREFIX_RULE = /^[A-Za-z0-9_]{1,16}$/;

const webhookValue = (url: string | null): string | null => {
  const trimmed = url?.trim() ?? '';
  return trimmed === '' ? null : trimmed;
};

/** The list a word-list field now holds: its typed text when there is one, else the record's list. */
export function listOf<T extends { words: string[] }>(copy: Edited<T>, field: 'words' | 'allow', stored: readonly string[]): string[] {
  const typed = copy.texts?.[field];
  return typed === undefined ? [...stored] : wordListOf(typed);
}

// Normalising keeps the record's own fields in their order (the stored record's), so an unchanged copy compares
// equal to the saved value; fields the screen does not show go back as they came.
export function normaliseChat(copy: Edited<ChatFilter>, savedEnabled: boolean): ChatFilter {
  const result: Edited<ChatFilter> = { ...copy };
  delete result.texts;
  delete result.webhookSet;
  return {
    ...result,
    enabled: savedEnabled,
    words: listOf(copy, 'words', copy.words),
    allow: listOf(copy, 'allow', copy.allow),
    warnText: copy.warnText.trim(),
    webhookUrl: webhookValue(copy.webhookUrl),
  };
}

export function normaliseNames(copy: Edited<NameFilter>, savedEnabled: boolean): NameFilter {
  const result: Edited<NameFilter> = { ...copy };
  delete result.texts;
  delete result.webhookSet;
  return { ...result, enabled: savedEnabled, words: listOf(copy, 'words', copy.words), prefix: copy.prefix.trim(), webhookUrl: webhookValue(copy.webhookUrl) };
}

export const banOrderBroken = (chat: Pick<ChatFilter, 'kickAt' | 'banAt'>) => chat.kickAt > 0 && chat.banAt > 0 && chat.banAt <= chat.kickAt;
export const prefixValid = (prefix: string) => PREFIX_RULE.test(prefix.trim());
const webhookBad = (url: string | null) => url !== null && !discordWebhookPattern.test(url);

export function chatInvalid(chat: ChatFilter): boolean {
  return banOrderBroken(chat) || chat.warnText === '' || chat.words.length > WORD_LIMIT || chat.allow.length > WORD_LIMIT || webhookBad(chat.webhookUrl);
}

export function namesInvalid(names: NameFilter): boolean {
  return !prefixValid(names.prefix) || names.words.length > WORD_LIMIT || webhookBad(names.webhookUrl);
}
