import type { Tone } from '../../core/tone.ts';

/** One run of a hunt or giveaway, as the events feed lists it; which fields are set depends on kind and status. */
export interface EventRun {
  readonly id: string;
  readonly kind: 'hunt' | 'giveaway';
  readonly refId: string;
  readonly status: string;
  readonly createdAt: string;
  readonly lat?: number | null;
  readonly lon?: number | null;
  readonly hintLat?: number;
  readonly hintLon?: number;
  readonly loot?: string;
  readonly detail?: string;
  readonly rawDetail?: string;
  readonly entries?: number;
  readonly winner?: { readonly name: string; readonly serverId: string };
  readonly endsAt?: string;
}

const badges: Readonly<Record<string, { label: string; tone: Tone }>> = {
  running: { label: 'Running', tone: 'warn' },
  open: { label: 'Open', tone: 'warn' },
  done: { label: 'Done', tone: 'ok' },
  failed: { label: 'Failed', tone: 'err' },
};

/** The badge of a run's status; a status this program does not know shows as it is, in the idle tone. */
export function runBadge(status: string): { label: string; tone: Tone } {
  if (Object.hasOwn(badges, status)) return badges[status] as { label: string; tone: Tone };
  const text = status.trim();
  return { label: text === '' ? 'Unknown' : text.charAt(0).toUpperCase() + text.slice(1), tone: 'idle' };
}
