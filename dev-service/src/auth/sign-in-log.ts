import type { Millis, SignInAttempt, Store } from '../store.ts';

/** Hides the end of a network address: the last IPv4 part, or the last IPv6 group. */
export function maskIp(address: string | null): string | null {
  if (!address) return null;
  const plain = address.startsWith('::ffff:') && address.includes('.') ? address.slice('::ffff:'.length) : address;
  if (plain.includes('.')) {
    const parts = plain.split('.');
    return parts.length === 4 ? `${parts.slice(0, 3).join('.')}.x` : null;
  }
  const cut = plain.lastIndexOf(':');
  return cut < 0 ? null : `${plain.slice(0, cut + 1)}x`;
}

/** What is known about an attempt; the address is shortened when it is recorded. */
export type SignInFacts = Omit<SignInAttempt, 'id' | 'ip'> & { readonly remoteAddress: string | null };

export function recordSignIn(store: Store, facts: SignInFacts): SignInAttempt {
  const { remoteAddress, ...rest } = facts;
  return store.transaction(() => {
    const attempt = store.addSignIn({ ...rest, ip: maskIp(remoteAddress) });
    if (attempt.accountId !== null) {
      const { ok, username, deviceName, ip, reason, newDevice } = attempt;
      store.logs.add({
        accountId: attempt.accountId,
        type: 'signin',
        at: attempt.at,
        serverId: '',
        by: username,
        data: { ok, username, deviceName, ip, reason, newDevice },
      });
    }
    return attempt;
  });
}
