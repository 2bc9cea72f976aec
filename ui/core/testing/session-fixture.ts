import type { Session } from '../session-record.ts';

export function sessionFixture(overrides: { token?: string; expiresAt?: string; admin?: boolean } = {}): Session {
  return {
    session: overrides.token ?? 'fws_first',
    expiresAt: overrides.expiresAt ?? new Date(Date.now() + 12 * 3_600_000).toISOString(),
    me: {
      user: {
        username: overrides.admin ? 'ops' : 'anna',
        admin: overrides.admin ?? false,
        owner: !overrides.admin,
        permissions: [],
        serverIds: null,
      },
      account: overrides.admin ? null : { name: 'Anna’s tribe', maxUsers: 3 },
    },
  };
}
