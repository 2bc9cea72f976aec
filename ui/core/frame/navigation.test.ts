import { describe, expect, it } from 'vitest';
import { accessOf } from '../access.ts';
import { sessionFixture, type SessionFixtureOptions } from '../testing/session-fixture.ts';
import { navigationFor } from './navigation.ts';

function shown(options: SessionFixtureOptions): string[] {
  return navigationFor(accessOf(sessionFixture(options))).map(
    (group) => `${group.label}: ${group.entries.map((entry) => entry.label).join(', ')}`,
  );
}

const everyoneSees = [
  'Fleet: Bots, Players, Logs, Nitrado',
  'Chat commands: Requests, Kits, Commands, Moderation, Cross-chat',
  'Economy: Points and playtime, Leaderboards',
  'Events: Scavenger hunt, Drop party, Giveaway, Loot pools, Points boosts',
  'Discord: Trackers',
];

describe('navigation', () => {
  it.each<[string, SessionFixtureOptions, string[]]>([
    ['an operator sees only the platform', { admin: true }, ['Platform: Bots, Accounts, PCs, Sign-ins']],
    [
      'an owner whose permission list is empty sees every group',
      { owner: true, permissions: [] },
      [...everyoneSees, 'Permissions: App Permissions, API', 'Data: Wipe Management, Delete account'],
    ],
    [
      'users.manage without owning: Permissions without API',
      { owner: false, permissions: ['users.manage'] },
      [...everyoneSees, 'Permissions: App Permissions'],
    ],
    [
      'data.wipe without owning: Data without Delete account',
      { owner: false, permissions: ['data.wipe'], serverIds: ['s1'] },
      [...everyoneSees, 'Data: Wipe Management'],
    ],
    [
      'a user with other keys sees neither group',
      { owner: false, permissions: ['bots.manage', 'requests.view', 'events.edit'], serverIds: ['s1', 's2'] },
      everyoneSees,
    ],
  ])('%s', (_, options, groups) => {
    expect(shown(options)).toEqual(groups);
  });

  it('only the fleet Bots entry carries the bots badge', () => {
    const entries = navigationFor(accessOf(sessionFixture())).flatMap((group) => group.entries);
    expect(entries.filter((entry) => entry.botsBadge).map((entry) => entry.path)).toEqual(['/bots']);
    const operatorEntries = navigationFor(accessOf(sessionFixture({ admin: true }))).flatMap((group) => group.entries);
    expect(operatorEntries.some((entry) => entry.botsBadge)).toBe(false);
  });
});
