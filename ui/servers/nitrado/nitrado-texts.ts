import type { Tone } from '../../core/tone.ts';

export const nitradoTexts = {
  title: 'Nitrado',
  status: 'Your game servers come from your Nitrado account.',
  serversTitle: 'Game servers',
  noServersTitle: 'No servers yet',
  noServersOwner: 'Link your Nitrado account and every game server on it shows up here.',
  noServersOther: 'The account owner links the Nitrado account; its servers then show up here.',
  hasBot: 'Has a bot',
  noBot: 'None',
  tokensTitle: 'Linked tokens',
  nothingLinked: 'Nothing linked yet.',
  endsIn: 'Ends in ',
  added: ', added ',
  refreshTip: 'Read the servers again',
  refreshName: 'Refresh servers',
  removeTip: 'Remove',
  removeName: 'Remove token',
  keep: 'Keep',
  remove: 'Remove',
  linkTitle: 'Link a Nitrado account',
  linkNote: "Paste a long-life token from your Nitrado account. It's stored encrypted; only its last 4 characters are ever shown.",
  name: 'Name',
  token: 'Long-life token',
  link: 'Link and read servers',
  linking: 'Checking with Nitrado…',
  linkedNone: 'Linked. No new game servers on it.',
} as const;

/** The least a long-life token can be; shorter ones are not sent. */
export const MIN_TOKEN_LENGTH = 20;

export function linkedNotice(added: number): string {
  return added > 0 ? `Linked. ${added} game server${added === 1 ? '' : 's'} added.` : nitradoTexts.linkedNone;
}

export function refreshedNotice(added: number, updated: number): string {
  return `Refreshed: ${added} new, ${updated} updated.`;
}

/** Nitrado's status word as the table shows it; only "started" is good news. */
export function nitradoStatusText(status: string | null | undefined): { text: string; tone: Tone } {
  if (!status) return { text: 'Not known', tone: 'err' };
  if (status === 'started') return { text: 'Up', tone: 'ok' };
  if (status === 'missing') return { text: 'Not on the token', tone: 'err' };
  return { text: status.charAt(0).toUpperCase() + status.slice(1), tone: 'err' };
}

/** A server is on Nitrado when it has a service id. */
export function onNitrado(serviceId: string | number | null | undefined): boolean {
  return serviceId !== null && serviceId !== undefined && serviceId !== '';
}
