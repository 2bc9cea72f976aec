import type { Session } from '../session-record.ts';

export interface SessionFixtureOptions {
  token?: string;
  expiresAt?: string;
  /** An operator: user "ops", no account. */
  admin?: boolean;
  /** Defaults to true for an account user. */
  owner?: boolean;
  username?: string;
  permissions?: string[];
  serverIds?: string[] | null;
}

export function sessionFixture(overrides: SessionFixtureOptions = {}): Session {
  const admin = overrides.admin ?? false;
  return {
    session: overrides.token ?? 'fws_first',
    expiresAt: overrides.expiresAt ?? new Date(Date.now() + 12 * 3_600_000).toISOString(),
    me: {
      user: {
        username: overrides.username ?? (admin ? 'ops' : 'anna'),
        admin,
        owner: overrides.owner ?? !admin,
        permissions: overrides.permissions ?? [],
        serverIds: overrides.serverIds ?? null,
      },
      account: admin ? null : { name: 'Anna’s tribe', maxUsers: 3 },
    },
  };
}
