import { activityText, shortBotId } from '../../core/bot-status.ts';
import { groupedNumber } from '../../core/number-format.ts';
import type { Tone } from '../../core/tone.ts';
import { changeActionLabel } from '../../shared/history/history-labels.ts';

export const logKindLabels: Readonly<Record<string, string>> = {
  bot: 'Bots',
  request: 'Chat commands',
  moderation: 'Moderation',
  points: 'Points',
  event: 'Events',
  osd: 'Supply drops',
  signin: 'Sign-ins',
  change: 'Changes',
};

/** A kind the screen has no label for reads as itself. */
export function logKindLabel(kind: string): string {
  return Object.hasOwn(logKindLabels, kind) ? (logKindLabels[kind] as string) : kind;
}

export interface LogEntry {
  readonly key: string;
  readonly type: string;
  readonly at: string;
  readonly serverId?: string;
  readonly by?: string;
  readonly data?: Readonly<Record<string, unknown>>;
}

export interface EntryWords {
  readonly text: string;
  readonly detail: string;
  readonly badge: { readonly label: string; readonly tone: Tone } | null;
}

const statusBadges: Readonly<Record<string, { label: string; tone: Tone }>> = {
  done: { label: 'Done', tone: 'ok' },
  failed: { label: 'Failed', tone: 'err' },
  running: { label: 'Running', tone: 'warn' },
  open: { label: 'Open', tone: 'warn' },
};

const moderationBadges: Readonly<Record<string, { label: string; tone: Tone }>> = {
  warn: { label: 'Warned', tone: 'warn' },
  kick: { label: 'Kicked', tone: 'err' },
  ban: { label: 'Banned', tone: 'err' },
  rename: { label: 'Renamed', tone: 'idle' },
};

function str(value: unknown): string {
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
}

function num(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

function joined(parts: readonly string[]): string {
  return parts.filter((part) => part !== '').join(' · ');
}

function lookup<T>(table: Readonly<Record<string, T>>, key: string): T | null {
  return Object.hasOwn(table, key) ? (table[key] as T) : null;
}

/** The entry's line, detail and badge, by kind; an unknown kind shows its detail text, if any. */
export function entryWords(entry: LogEntry, format: (n: number) => string = groupedNumber): EntryWords {
  const data = entry.data ?? {};
  switch (entry.type) {
    case 'bot': {
      // The activity without who did it: the By column says that.
      const words = activityText({ kind: str(data.kind), detail: str(data.detail), by: '' });
      return { text: `Bot ${shortBotId(str(data.botId))} ${words.text}`, detail: '', badge: null };
    }
    case 'request': {
      const player = data.player && typeof data.player === 'object' ? (data.player as Record<string, unknown>) : {};
      const command = str(data.command);
      const withName = (command === 'kit' || command === 'tp') && str(data.name) !== '';
      const total = num(data.total);
      return {
        text: `${str(player.name) || 'Unknown player'} used /${command}${withName ? ` ${str(data.name)}` : ''}`,
        detail: joined([command === 'kit' && total > 0 ? `${num(data.done)} of ${total} dinos` : '', str(data.detail)]),
        badge: lookup(statusBadges, str(data.status)),
      };
    }
    case 'moderation': {
      const who = str(data.name) || `Implant ${str(data.implant)}`;
      const text = data.kind === 'name' ? `New name: ${str(data.text)}` : str(data.text);
      return { text: `${who} for "${str(data.word)}"`, detail: joined([text, str(data.detail)]), badge: lookup(moderationBadges, str(data.action)) };
    }
    case 'points': {
      const amount = num(data.amount);
      const reason = str(data.reason);
      return {
        text: `${str(data.gamertag) || str(data.xuid)} ${amount >= 0 ? '+' : ''}${format(amount)}${reason ? ` (${reason})` : ''}`,
        detail: joined([`Balance ${format(num(data.balance))}`, str(data.detail)]),
        badge: null,
      };
    }
    case 'event':
      return {
        text: `${data.kind === 'hunt' ? 'Scavenger hunt' : 'Giveaway'} ${str(data.name)}`,
        detail: str(data.detail),
        badge: lookup(statusBadges, str(data.status)),
      };
    case 'osd': {
      const rarity = str(data.rarity);
      return {
        text: `${rarity.charAt(0).toUpperCase()}${rarity.slice(1)} supply drop at ${num(data.lat).toFixed(1)}, ${num(data.lon).toFixed(1)}`,
        detail: '',
        badge: null,
      };
    }
    case 'signin': {
      const ok = data.ok === true;
      return {
        text: ok ? `${str(data.username)} signed in` : `Sign-in refused for ${str(data.username)}`,
        detail: joined([str(data.deviceName), str(data.ip), ok ? '' : str(data.reason)]),
        badge: !ok ? { label: 'Refused', tone: 'err' } : data.newDevice === true ? { label: 'New device', tone: 'warn' } : null,
      };
    }
    case 'change':
      return { text: changeActionLabel(str(data.action)), detail: str(data.detail), badge: null };
    default:
      return { text: str(data.detail), detail: '', badge: null };
  }
}
