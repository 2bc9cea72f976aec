import { activityText, shortBotId } from '../bot-status.ts';
import { recordAddress } from '../open-request.ts';
import type { Incident } from './attention-tracker.ts';
import type { AttentionState, NotificationSettings } from './notification-settings.ts';

// What the desktop is told: one notice per bot that came to need attention, or one summary when many did at once
// (a PC going down takes all its bots with it).

export interface Notice {
  /** The same bot's next notice replaces this one on the desktop. */
  readonly id: string;
  readonly title: string;
  readonly body: string;
  /** Where a click on it leads. */
  readonly address: string;
}

/** From this many incidents at once, one summary instead of one notice each. */
export const SUMMARY_FROM = 4;
export const summaryId = 'attention-summary';

/** What happened, in the vocabulary's words: "crashed", "went offline". */
function happened(state: string): string {
  return state === 'Offline' ? activityText({ kind: 'offline', detail: '', by: '' }).text : activityText({ kind: 'state', detail: state.toLowerCase(), by: '' }).text;
}

function counted(count: number, one: string, many: string): string {
  return `${count} ${count === 1 ? one : many}`;
}

function listed(names: readonly string[], most = 3): string {
  if (names.length <= 1) return names[0] ?? '';
  if (names.length > most) return `${names.slice(0, most).join(', ')} and ${names.length - most} more`;
  return `${names.slice(0, -1).join(', ')} and ${names.at(-1) ?? ''}`;
}

/** The address that opens a notice's bot, or the bots page for a summary. */
export function noticeAddress(id: string): string {
  return id.startsWith('bot:') ? recordAddress('/bots', id.slice('bot:'.length)) : '/bots';
}

/** The notices for one batch of incidents, after the settings' choice of states. */
export function noticesFor(incidents: readonly Incident[], settings: NotificationSettings, serverName: (id: string) => string | undefined): Notice[] {
  const wanted = incidents.filter((incident) => settings.states[incident.state as AttentionState] ?? false);
  const nameOf = (incident: Incident) => (incident.bot.serverId === null ? undefined : serverName(incident.bot.serverId));
  if (wanted.length < SUMMARY_FROM) {
    return wanted.map((incident) => {
      const bot = `Bot ${shortBotId(incident.bot.id)}`;
      const id = `bot:${incident.bot.id}`;
      return { id, title: nameOf(incident) ?? bot, body: `${bot} ${happened(incident.state)}.`, address: noticeAddress(id) };
    });
  }
  const byState = new Map<string, number>();
  for (const incident of wanted) byState.set(incident.state, (byState.get(incident.state) ?? 0) + 1);
  const what = [...byState].map(([state, count]) => `${count} ${happened(state)}`).join(', ');
  const servers = [...new Set(wanted.map(nameOf).filter((name): name is string => name !== undefined))];
  const where = servers.length > 0 ? ` on ${listed(servers)}` : '';
  return [{ id: summaryId, title: `${counted(wanted.length, 'bot needs', 'bots need')} attention`, body: `${what}${where}.`, address: '/bots' }];
}
