export const userTexts = {
  newUser: 'New user',
  limitReached: "Your plan's user limit is reached",
  loading: 'Loading…',
  emptyTitle: 'Just you so far',
  emptyText: 'Add a user for each person who helps run your servers, then pick what they can do and which servers they see.',
  emptyNoPlace: " Your plan doesn't include extra users.",
  owner: 'Owner',
  you: 'You',
  on: 'On',
  off: 'Off',
  username: 'Username',
  usernameHint: '3 to 32 characters: a-z, 0-9, _ . -',
  addUser: 'Add user',
  userAdded: 'User added',
  sendThem: 'Send them these two things. They sign in to the app with them.',
  usernamePrefix: 'Username ',
  theirToken: 'Their token',
  saveChanges: 'Save changes',
  undo: 'Undo',
  changedElsewhere: 'Someone else changed this user meanwhile. Save changes puts yours over theirs; Undo shows theirs.',
  tokenLine: 'A new token signs them out everywhere; the old one stops working.',
  newToken: 'New token',
  turnedOff: "Turned off. They can't sign in.",
  turnOffNote: 'Turning them off signs them out but keeps their settings.',
  turnOn: 'Turn on',
  turnOff: 'Turn off',
  removeNote: 'Removing frees a place on your plan.',
  remove: 'Remove',
} as const;

export function planStatus(extra: number, maxUsers: number): string {
  return `${extra} of ${maxUsers} users on your plan.`;
}

export function newTokenLabel(username: string): string {
  return `New token for ${username}`;
}

export function removeQuestion(username: string): string {
  return `Remove ${username} for good?`;
}
