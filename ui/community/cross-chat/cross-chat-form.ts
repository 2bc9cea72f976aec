import { discordWebhookPattern } from '../../shared/event-kit/discord-webhook.ts';

export interface CrossChatSettings {
  enabled: boolean;
  /** Null: every server, also ones added later. */
  serverIds: string[] | null;
  tags: Record<string, string>;
  showCharacter: boolean;
  showTribe: boolean;
  webhookUrl: string | null;
  /** Told to users who may not see the webhook's address. */
  webhookSet?: boolean;
}

export const crossChatPath = '/account/cross-chat';
export const crossChatTestPath = '/account/cross-chat/test-webhook';

export const crossChatTexts = {
  title: 'Cross-chat',
  status: 'What players say on one of your servers is said on the others, with the server it came from.',
  scopedNote: 'Cross-chat covers all the account\'s servers, so only users with every server can change it.',
  loading: 'Loading…',
  sectionTitle: 'Share chat between servers',
  switchLabel: 'Cross-chat on',
  servers: 'Servers',
  allServers: 'All servers, including ones you add later',
  noServers: 'No servers yet. Link Nitrado to add them.',
  sharesColumn: 'Shares',
  serverColumn: 'Server',
  tagColumn: 'Tag in chat',
  noBot: "No bot on it, so it can't hear or say chat",
  badTag: "Tags are up to 16 letters, digits, spaces or . # & ' + - _",
  tooFew: 'Pick at least two servers to share chat between.',
  tagHint: "A short tag like Rag or PvP 2 keeps lines readable. Empty uses the server's name.",
  lookTitle: 'How lines look in game',
  prefix: 'SERVER: ',
  showCharacter: 'Show the character name after the gamertag',
  showTribe: 'Show the tribe',
  commandsNote: "Commands like /kit aren't passed on, and nor is anything the chat filter blocks.",
  discordTitle: 'Also post to Discord',
  discordEmpty: 'Empty = game only.',
  shares: (name: string) => `${name} shares chat`,
  tag: (name: string) => `${name} tag`,
} as const;

const TAG_RULE = /^[A-Za-z0-9 .#&'+\-_]{1,16}$/;

/** Whether a tag as typed breaks the rule (an empty or blank one does not: it means the server's name). */
export function tagInvalid(tag: string | undefined): boolean {
  const trimmed = (tag ?? '').trim();
  return trimmed !== '' && !TAG_RULE.test(trimmed);
}

/** The copy as sent and compared: the saved `enabled`, trimmed tags without empty ones, a blank webhook as null. */
export function normaliseCrossChat(copy: CrossChatSettings, savedEnabled: boolean): CrossChatSettings {
  const tags: Record<string, string> = {};
  for (const [id, tag] of Object.entries(copy.tags)) {
    const trimmed = tag.trim();
    if (trimmed !== '') tags[id] = trimmed;
  }
  const webhook = copy.webhookUrl?.trim() ?? '';
  return {
    enabled: savedEnabled,
    serverIds: copy.serverIds,
    tags,
    showCharacter: copy.showCharacter,
    showTribe: copy.showTribe,
    webhookUrl: webhook === '' ? null : webhook,
  };
}

/**
 * Ids of the list that are servers of the account now; removed servers stay in the stored list, unseen, and do not
 * count towards the two a list needs.
 */
export function sharingIds(serverIds: readonly string[], serverIdsNow: readonly string[]): string[] {
  const now = new Set(serverIdsNow);
  return serverIds.filter((id) => now.has(id));
}

/** The line under the table: the first message that applies, and whether it is an error. */
export function serversMessage(copy: CrossChatSettings, serverIdsNow: readonly string[]): { text: string; error: boolean } {
  if (Object.values(copy.tags).some(tagInvalid)) return { text: crossChatTexts.badTag, error: true };
  if (copy.serverIds !== null && sharingIds(copy.serverIds, serverIdsNow).length < 2) return { text: crossChatTexts.tooFew, error: true };
  return { text: crossChatTexts.tagHint, error: false };
}

export function crossChatInvalid(normalised: CrossChatSettings, serverIdsNow: readonly string[]): boolean {
  if (Object.values(normalised.tags).some((tag) => !TAG_RULE.test(tag))) return true;
  if (normalised.serverIds !== null && sharingIds(normalised.serverIds, serverIdsNow).length < 2) return true;
  return normalised.webhookUrl !== null && !discordWebhookPattern.test(normalised.webhookUrl);
}

/** The server's name cut to what a tag may hold. */
export const shortName = (name: string): string => [...name].slice(0, 16).join('');

/** The sample line of the preview (without the game's "SERVER: " prefix). */
export function previewLine(copy: CrossChatSettings, servers: readonly { id: string; name: string }[]): string {
  const sample = copy.serverIds === null ? servers[0] : servers.find((server) => copy.serverIds?.includes(server.id));
  const typed = sample ? (copy.tags[sample.id] ?? '').trim() : '';
  const tag = sample ? typed || shortName(sample.name) : 'Server';
  let line = `[${tag}] bob_xbox`;
  if (copy.showCharacter) line += ' (Bob)';
  if (copy.showTribe) line += ' [The Herd]';
  return `${line}: anyone selling rexes?`;
}
