import { groupedNumber } from '../../core/number-format.ts';

/** What a wipe can clear, in the order of the list. `wide`: belongs to the whole account, cleared on every server. */
export const wipeKinds = [
  { code: 'balances', label: 'Points balances', text: 'Everyone back to 0, daily streaks start again, and the welcome bonus is paid again.', wide: true },
  { code: 'ledger', label: 'Points history', text: 'Every give, take, purchase and payment.', wide: true },
  { code: 'playtime', label: 'Playtime', text: 'Time played, for /playtime, leaderboards and kit hour rules.', wide: false },
  { code: 'kitClaims', label: 'Kit claims', text: 'Kit limits, stock and cooldowns start again. Also clears them from Requests.', wide: false },
  { code: 'commandUses', label: 'Command uses', text: 'Cooldowns for /tp, /suicide, /cryopod and the rest. Also clears them from Requests.', wide: false },
  { code: 'players', label: 'Player data', text: 'Everyone on the Players page, with their tribe history. Points stay unless picked above.', wide: false },
  { code: 'tribeHistory', label: 'Tribe history', text: 'The tribes players were in before; players stay.', wide: false },
  { code: 'moderation', label: 'Moderation log', text: "Warnings, kicks, bans and renames, and so the chat filter's strikes.", wide: false },
  { code: 'signIns', label: 'App sign-ins', text: 'Who signed in to this app, and from where.', wide: true },
  { code: 'seasons', label: 'Past seasons', text: 'Leaderboards kept from earlier wipes.', wide: true },
] as const;

export type WipeKind = (typeof wipeKinds)[number]['code'];

/** From kind code to a number of records. */
export type WipeCounts = Readonly<Record<string, number>>;

export interface WipeRequest {
  readonly what: readonly WipeKind[];
  readonly serverIds: readonly string[] | null;
  readonly keepSeason: boolean;
  readonly seasonName: string;
}

export interface PastWipe {
  readonly id: string;
  readonly at: string;
  readonly what: readonly string[];
  readonly counts: WipeCounts;
  readonly serverIds: readonly string[] | null;
  readonly by: string;
}

export const wipeHistoryPath = '/account/wipe/history';
export const wipePreviewPath = '/account/wipe/preview';
export const wipePath = '/account/wipe';
export const WIPE_WORD = 'WIPE';

export const wipeTexts = {
  title: 'Wipe Management',
  status: "Clear data for a new wipe. It can't be undone.",
  deniedTitle: "You can't clear data",
  deniedText: 'Ask the account owner for the Wipe data permission.',
  whatTitle: 'What to clear',
  allServersMark: 'all servers',
  serversTitle: 'Servers',
  serversNote: 'For data kept per server. Points and the others marked all servers are cleared everywhere.',
  allServers: 'All servers',
  seasonTitle: 'Season',
  keepSeason: 'Keep the leaderboards as a past season',
  keepSeasonNote: 'The top 50 by points and playtime, shown under Leaderboards.',
  seasonName: 'Season name',
  seasonPlaceholder: 'Season name, like Season 3',
  clearTitle: 'Clear',
  seeWhat: 'See what it clears',
  typeWord: 'Type WIPE to confirm',
  clearIt: 'Clear it',
  back: 'Back',
  pastTitle: 'Past wipes',
  noneYet: 'None yet.',
  historyFailed: (error: string) => `Couldn't load the past wipes: ${error}`,
} as const;

const byCode: ReadonlyMap<string, (typeof wipeKinds)[number]> = new Map(wipeKinds.map((kind) => [kind.code, kind]));

/** The kind's label; a code this screen does not know shows as it is. */
export function kindLabel(code: string): string {
  return byCode.get(code)?.label ?? code;
}

export function isAccountWide(code: string): boolean {
  return byCode.get(code)?.wide === true;
}

const grouped = groupedNumber;

/** "Playtime (1,204), Kit claims (87)": each kind with its count, a missing count as 0. */
export function countsList(what: readonly string[], counts: WipeCounts): string {
  return what.map((code) => `${kindLabel(code)} (${grouped(counts[code] ?? 0)})`).join(', ');
}

/** The line after a wipe: "Cleared: Playtime (1,204), Kit claims (87)." */
export function clearedText(counts: WipeCounts): string {
  return `Cleared: ${countsList(Object.keys(counts), counts)}.`;
}

/** Ticks or unticks a kind; the list keeps the order of picking. */
export function toggleKind(what: readonly WipeKind[], code: WipeKind): WipeKind[] {
  return what.includes(code) ? what.filter((kind) => kind !== code) : [...what, code];
}

/** The season panel shows while a board is about to be cleared. */
export function clearsBoards(what: readonly WipeKind[]): boolean {
  return what.includes('balances') || what.includes('playtime');
}

/** The preview can be asked for: something picked, and servers picked unless every server is. */
export function mayPreview(what: readonly WipeKind[], serverIds: readonly string[] | null): boolean {
  return what.length > 0 && (serverIds === null || serverIds.length > 0);
}

/** Identifies a choice of kinds and servers: a preview counts only for the choice it was made for. */
export function choiceKey(what: readonly WipeKind[], serverIds: readonly string[] | null): string {
  return JSON.stringify([what, serverIds]);
}

const joinAnd = (parts: readonly string[]) => (parts.length < 2 ? (parts[0] ?? '') : `${parts.slice(0, -1).join(', ')} and ${parts[parts.length - 1] ?? ''}`);

/**
 * "This clears 1,204 records on The Island. It can't be undone." Kinds that belong to the whole account are
 * cleared everywhere whatever servers were picked, and the sentence says so rather than naming only the servers.
 */
export function confirmText(counts: WipeCounts, what: readonly string[], serverIds: readonly string[] | null, serverName: (id: string) => string): string {
  const total = Object.values(counts).reduce((sum, n) => sum + n, 0);
  const records = `${grouped(total)} record${total === 1 ? '' : 's'}`;
  let where: string;
  if (serverIds === null) where = ' on all servers';
  else {
    const wide = what.filter(isAccountWide);
    const onServers = ` on ${serverIds.map(serverName).join(', ')}`;
    if (wide.length === what.length) where = ' everywhere';
    else if (wide.length === 0) where = onServers;
    else where = `${onServers}, and ${joinAnd(wide.map(kindLabel))} everywhere`;
  }
  return `This clears ${records}${where}. It can't be undone.`;
}

/** A past wipe's servers and who did it: "The Island, Ragnarok, by anna" or "All servers, by anna". */
export function pastWipeWho(wipe: PastWipe, serverName: (id: string) => string): string {
  const servers = wipe.serverIds === null ? wipeTexts.allServers : wipe.serverIds.map(serverName).join(', ');
  return `${servers}, by ${wipe.by}`;
}
