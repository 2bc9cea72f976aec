export const deleteTexts = {
  title: 'Delete account',
  status: "This can't be undone.",
  ownerOnlyTitle: 'Only the account owner can do this',
  ownerOnlyText: 'Ask the account owner to delete the account.',
  whatHappens: 'What happens',
  bullets: [
    'Your bots leave your servers and stop.',
    'Your users, API keys, Nitrado tokens, servers, kits, commands and settings are deleted.',
    "Your players' data is deleted, including points, playtime and moderation records.",
    'We keep payment records for 6 years, as the law requires.',
  ],
  tokenLabel: 'Your current token',
  confirmLabel: 'Type DELETE to confirm',
  button: 'Delete my account',
} as const;

export function deleteWarning(accountName: string | null | undefined): string {
  return `This deletes ${accountName || 'this account'} straight away and signs everyone out. We can't get it back.`;
}

export function refundText(address: string): string {
  return `Deleting your account doesn't give you a refund, and you won't get the rest of your paid month back. If you might be owed a refund, email ${address} first.`;
}
