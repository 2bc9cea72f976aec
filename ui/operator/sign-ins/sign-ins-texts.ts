// The words of the operators' Sign-ins screen.

export const operatorSignInTexts = {
  title: 'Sign-ins',
  loading: 'Loading…',
  account: 'Account',
  all: 'All',
  refusedOnly: 'Refused only',
  nothingLogged: 'Nothing logged for this filter.',
  changesHeading: 'Changes',
  changesNote: 'Accounts, users, tokens, permissions, Nitrado tokens and PCs: who changed what. Kept for a year.',
  noChanges: 'No changes logged for this filter.',
} as const;

/** "120 in the last 30 days, 4 refused." from the loaded sign-ins. */
export function signInsStatus(records: readonly { ok: boolean }[]): string {
  const refused = records.filter((record) => !record.ok).length;
  return `${records.length} in the last 30 days${refused > 0 ? `, ${refused} refused` : ''}.`;
}
