import type { Tone } from '../../core/tone.ts';

/**
 * The label of each change action the service writes (a test holds this list to the service's own); an action not
 * listed shows as its key.
 */
export const changeActionLabels: Readonly<Record<string, string>> = {
  'me.token': 'New own token',
  'user.add': 'Added a user',
  'user.edit': 'Changed a user',
  'user.delete': 'Removed a user',
  'user.token': 'New token for a user',
  'nitrado.add': 'Added a Nitrado token',
  'nitrado.delete': 'Removed a Nitrado token',
  'signin-alerts.edit': 'Changed the sign-in alert',
  'account.add': 'Made the account',
  'account.edit': 'Changed the account',
  'account.extend': 'Extended the plan',
  'bot.assign': 'Gave or took a bot',
  'machine.add': 'Added a PC',
  'machine.approve': 'Approved a PC',
  'machine.reject': 'Turned a PC down',
  'machine.edit': 'Changed a PC',
  'machine.token': 'New PC token',
  'machine.revoke': 'Turned a PC off',
  'machine.restore': 'Turned a PC back on',
  'bot.move': 'Moved a bot',
  'bot.auto-join': "Changed a bot's auto-join",
  'bot.control': 'Started, stopped or restarted a bot',
  'points.give': 'Gave points',
  'points.take': 'Took points',
  'points.set': "Set a player's points",
  'data.wipe': 'Wiped data',
};

export function changeActionLabel(action: string): string {
  return Object.hasOwn(changeActionLabels, action) ? (changeActionLabels[action] as string) : action;
}

const refusalLabels: Readonly<Record<string, string>> = {
  'wrong token': 'Wrong token',
  'unknown username': 'No such user',
  'user disabled': 'User turned off',
  'account disabled': 'Account turned off',
  'plan expired': 'Plan ended',
};

/** The badge of a refused sign-in: any other or missing reason reads "Refused". */
export function refusalLabel(reason: string | null | undefined): string {
  return reason && Object.hasOwn(refusalLabels, reason) ? (refusalLabels[reason] as string) : 'Refused';
}

export interface SignInRecord {
  readonly id: string;
  readonly at: string;
  readonly account?: string | null;
  readonly username: string;
  readonly deviceName?: string | null;
  readonly deviceId?: string | null;
  readonly newDevice: boolean;
  readonly ip?: string | null;
  readonly ok: boolean;
  readonly reason?: string | null;
}

export interface ChangeRecord {
  readonly id: string;
  readonly at: string;
  readonly account?: string | null;
  readonly by: string;
  readonly action: string;
  readonly detail?: string;
}

/** The result badge of a sign-in. */
export function signInResult(record: Pick<SignInRecord, 'ok' | 'reason'>): { label: string; tone: Tone } {
  return record.ok ? { label: 'Signed in', tone: 'ok' } : { label: refusalLabel(record.reason), tone: 'err' };
}

/** The computer column: its name, else "Browser" for a device id without a name, else "Not known". */
export function computerName(record: Pick<SignInRecord, 'deviceName' | 'deviceId'>): string {
  if (record.deviceName) return record.deviceName;
  return record.deviceId ? 'Browser' : 'Not known';
}
