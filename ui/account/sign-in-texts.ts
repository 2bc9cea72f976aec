export const signInTexts = {
  heading: 'Sign-ins',
  refusedOnly: 'Refused only',
  alertTitle: 'Discord alert',
  alertNote:
    'Posts to this channel when someone on your account signs in from a new device, so you can stop a shared or leaked token quickly.',
  alertEmptyHint: 'Empty = no alert. Sign-ins are still logged below.',
  save: 'Save alert',
  turnOff: 'Turn alert off',
  undo: 'Undo',
  noRefused: 'No refused sign-ins in the last 30 days.',
  none: 'No sign-ins logged yet.',
  changesHeading: 'Changes',
  changesNote: 'The last 25: who added, changed or removed users, gave out new tokens, or changed Nitrado tokens. Kept for a year.',
  noChanges: 'No changes logged yet.',
  screenTitle: 'App Permissions',
  noAccessTitle: "You can't manage users",
  noAccessText: 'Ask the account owner if you need to add people or change what they can do.',
} as const;

/** The note under "Sign-ins"; `newDevices` counts the loaded records, whatever the filter shows. */
export function signInsNote(owner: boolean, newDevices: number): string {
  return (
    'The last 25 (sign-ins are kept 30 days' +
    (owner ? '; all of them are in Logs' : '') +
    '). A computer that user hasn’t signed in from before is marked New device' +
    (newDevices > 0 ? ` (${newDevices} so far)` : '') +
    '. The end of each network address is hidden.'
  );
}
