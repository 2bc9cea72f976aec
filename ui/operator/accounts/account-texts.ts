// The words of the operators' Accounts screen.

export const accountTexts = {
  title: 'Accounts',
  loading: 'Loading…',
  newAccount: 'New account',
  searchLabel: 'Search accounts',
  searchPlaceholder: 'Name, owner or plan',
  columnCustomer: 'Customer',
  columnOwner: 'Owner',
  columnPlan: 'Plan',
  columnTimeLeft: 'Time left',
  columnBots: 'Bots',
  columnStatus: 'Status',
  emptyTitle: 'No customers yet',
  emptyText: 'Make an account, send its owner their username and token, then give it bots under Bots.',
  noEnd: 'No end',
  ended: 'Ended ',
  // New-account panel.
  customerName: 'Customer name',
  ownerUsername: "Owner's username",
  ownerHint: '3 to 32 characters: a-z, 0-9, _ . -',
  plan: 'Plan',
  days: 'Days',
  daysHint: 'Empty = no end',
  botsInPlan: 'Bots in plan',
  extraUsers: 'Extra users',
  makeAccount: 'Make account',
  accountMade: 'Account made',
  sendOwner: 'Send the owner these two things. They sign in to the app with them.',
  usernamePrefix: 'Username ',
  theirToken: 'Their token',
  // Account panel.
  time: 'Time',
  endsOn: 'Ends on',
  set: 'Set',
  saveChanges: 'Save changes',
  users: 'Users',
  owner: 'Owner',
  user: 'User',
  off: ', off',
  newToken: 'New token',
  turnOff: 'Turn off',
  turnOn: 'Turn on',
  tokenNote: 'A new token signs that user out everywhere; the old one stops working.',
  accountOff: 'This account is off. Nobody on it can sign in.',
  turnOffNote: 'Turning it off signs everyone on it out.',
  turnOffAsk: 'Turn off…',
  turnOffQuestion: 'Sign everyone on it out? Their bots stay theirs.',
} as const;

/** "+7 days" and the like: the buttons that lengthen a plan. */
export function extendLabel(days: number): string {
  return `+${days} days`;
}

export function newTokenFor(username: string): string {
  return `New token for ${username}`;
}

/** "They have 1 bot now. …" under the profile form. */
export function botsNow(count: number): string {
  return `They have ${count} bot${count === 1 ? '' : 's'} now. Give or take bots under Bots.`;
}

/** The header's status once the list is in: "3 customers, 1 active." */
export function listStatus(count: number, active: number): string {
  return `${count} customer${count === 1 ? '' : 's'}, ${active} active.`;
}
