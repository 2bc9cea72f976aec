import type { EconomySettings } from '../economy-types.ts';

export const fixtureWebhook = 'https://discord.com/api/webhooks/123/abc_DEF';

/** A set-up economy record for tests. */
export function economyFixture(change: Partial<EconomySettings> = {}): EconomySettings {
  return {
    enabled: true,
    currency: 'Gems',
    timezone: 'Europe/Berlin',
    playtime: { enabled: true, points: 10, everyMin: 15, dailyCap: 50, serverMultipliers: {} },
    firstJoin: { enabled: true, points: 250 },
    streak: { enabled: true, ladder: [10, 20] },
    commands: { points: true, playtime: true, top: false },
    pay: { enabled: true, min: 10, dailyLimit: 0, taxPct: 5 },
    leaderboard: { enabled: true, frequency: 'weekly', weekday: 0, hour: 18, size: 10, board: 'both', webhookUrl: fixtureWebhook },
    ...change,
  };
}
