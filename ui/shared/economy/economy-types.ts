// The account's points economy as the service keeps it: one record per account, shared by all its servers. Other
// screens read only `currency` and `enabled`.

export type LeaderboardFrequency = 'daily' | 'weekly';
export type LeaderboardBoard = 'both' | 'points' | 'playtime';

export interface EconomySettings {
  enabled: boolean;
  /** What points are called in chat, 1 to 24 characters, trimmed. */
  currency: string;
  /** An IANA time zone name, or "UTC". */
  timezone: string;
  playtime: {
    enabled: boolean;
    points: number;
    everyMin: number;
    /** 0: no limit. */
    dailyCap: number;
    /** Server id to factor; a missing server counts 1, and 1 is never stored. */
    serverMultipliers: Record<string, number>;
  };
  firstJoin: { enabled: boolean; points: number };
  streak: { enabled: boolean; ladder: number[] };
  commands: { points: boolean; playtime: boolean; top: boolean };
  pay: { enabled: boolean; min: number; dailyLimit: number; taxPct: number };
  leaderboard: {
    enabled: boolean;
    frequency: LeaderboardFrequency;
    /** 0 = Sunday. */
    weekday: number;
    hour: number;
    size: number;
    board: LeaderboardBoard;
    webhookUrl: string | null;
    /** Sent instead of the address to users who may not change it. */
    webhookSet?: boolean;
  };
}

export interface EconomyStats {
  players: number;
  points: number;
  playtimeWeekSec: number;
}

export interface EconomyAnswer {
  settings: EconomySettings;
  stats: EconomyStats;
}

export const economyPath = '/account/economy';

/** The name used until the settings arrive, when they cannot be read, and while the name is blank. */
export const fallbackCurrency = 'Points';

/** The currency as texts show it: the trimmed name, or "Points" while it is blank. */
export function currencyName(currency: string | null | undefined): string {
  const trimmed = currency?.trim() ?? '';
  return trimmed === '' ? fallbackCurrency : trimmed;
}
