import { describe, expect, it } from 'vitest';
import { economyFixture } from '../../shared/economy/testing/economy-fixture.ts';
import { earningPreview, economyInvalid, ladderEdits, normaliseEconomy, statsLine, withMultiplier } from './economy-form.ts';

describe('earning preview', () => {
  const playtime = economyFixture().playtime;
  it.each([
    ['capped by the daily most', { ...playtime }, 'A player online for 2 hours earns 50 Gems (the daily most), or 50 during a 2x boost.'],
    ['no daily most', { ...playtime, dailyCap: 0 }, 'A player online for 2 hours earns 80 Gems, or 160 during a 2x boost.'],
    ['a cap above two hours but below the boost', { ...playtime, dailyCap: 100 }, 'A player online for 2 hours earns 80 Gems, or 100 during a 2x boost.'],
    ['earning off', { ...playtime, enabled: false }, "Players don't earn for playtime."],
    ['0 points', { ...playtime, points: 0 }, "Players don't earn for playtime."],
    ['per-server factors are left out', { ...playtime, dailyCap: 0, serverMultipliers: { s1: 3 } }, 'A player online for 2 hours earns 80 Gems, or 160 during a 2x boost.'],
  ])('%s', (_name, value, text) => {
    expect(earningPreview(value, 'Gems', 'en-US')).toBe(text);
  });

  it('says Points while the name is blank', () => {
    expect(earningPreview({ ...playtime, dailyCap: 0 }, '  ', 'en-US')).toContain('80 Points');
  });
});

describe('invalid copy', () => {
  const zones = new Set(['Europe/Berlin', 'America/New_York']);
  const lb = economyFixture().leaderboard;
  it.each([
    ['a set-up copy', economyFixture(), false],
    ['a blank name', economyFixture({ currency: '   ' }), true],
    ['a misspelt time zone', economyFixture({ timezone: 'Europe/Berln' }), true],
    ['UTC, always accepted', economyFixture({ timezone: 'UTC' }), false],
    ['post on with no webhook', economyFixture({ leaderboard: { ...lb, webhookUrl: null } }), true],
    ['post off with no webhook', economyFixture({ leaderboard: { ...lb, enabled: false, webhookUrl: '  ' } }), false],
    ['a webhook elsewhere', economyFixture({ leaderboard: { ...lb, webhookUrl: 'https://evil.example/api/webhooks/1/x' } }), true],
  ])('%s', (_name, copy, invalid) => {
    expect(economyInvalid(normaliseEconomy(copy, true), zones)).toBe(invalid);
  });
});

describe('edits', () => {
  it('normalising keeps the stored switch, trims the name and empties a blank webhook', () => {
    const copy = economyFixture({ enabled: false, currency: ' Gold ' });
    const normal = normaliseEconomy({ ...copy, leaderboard: { ...copy.leaderboard, webhookUrl: '  ', webhookSet: true } }, true);
    expect(normal).toMatchObject({ enabled: true, currency: 'Gold', leaderboard: { webhookUrl: null } });
    expect('webhookSet' in normal.leaderboard).toBe(false);
  });

  it('a factor of 1 removes the server, so the map equals one that never had it; others stay', () => {
    const map = withMultiplier({ gone: 3 }, 's1', 2);
    expect(map).toEqual({ gone: 3, s1: 2 });
    expect(withMultiplier(map, 's1', 1)).toEqual({ gone: 3 });
  });

  it('the streak stays between 1 and 30 days; a new day copies the day before', () => {
    expect(ladderEdits.add([10, 20])).toEqual([10, 20, 20]);
    expect(ladderEdits.add([])).toEqual([0]);
    expect(ladderEdits.add(Array(30).fill(1))).toHaveLength(30);
    expect(ladderEdits.removeLast([10])).toEqual([10]);
    expect(ladderEdits.removeLast([10, 20])).toEqual([10]);
    expect(ladderEdits.set([10, 20], 1, 5)).toEqual([10, 5]);
  });

  it('the header counts players, points held and hours played', () => {
    expect(statsLine({ players: 1, points: 1234.4, playtimeWeekSec: 43_200 }, 'Gems', 'en-US')).toBe(
      '1 player with a wallet, 1,234 Gems held, 12h played in the last 7 days.',
    );
    expect(statsLine({ players: 2, points: 0, playtimeWeekSec: 0 }, '', 'en-US')).toMatch(/^2 players .* 0 Points held/);
  });
});
