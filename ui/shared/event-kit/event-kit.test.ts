import { describe, expect, it } from 'vitest';
import { accessOf } from '../../core/access.ts';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { countPhrase } from './count-phrase.ts';
import { discordWebhookPattern, isDiscordWebhook } from './discord-webhook.ts';
import { switchedSeconds, typedSeconds, unitAfterChange, unitFor } from './duration.ts';
import { eventEditRights } from './event-edit-rights.ts';
import { runBadge } from './event-run.ts';
import { lootPoolHint } from './loot-pool-hint.ts';
import { relativeTime } from './relative-time.ts';
import { localMinutes, minutesOfText, scheduleSummary, utcMinutes } from './schedule.ts';

describe('durations', () => {
  it.each([
    [0, 60],
    [3600, 3600],
    [7200, 3600],
    [5400, 60],
    [600, 60],
    [90, 1],
    [61, 1],
  ])('%i seconds show in units of %i', (value, unit) => {
    expect(unitFor(value)).toBe(unit);
  });

  it('the unit follows a value it no longer divides, and stays otherwise', () => {
    expect(unitAfterChange(5400, 3600)).toBe(60);
    expect(unitAfterChange(7200, 60)).toBe(60);
    expect(unitAfterChange(0, 3600)).toBe(3600);
  });

  it('typing and switching units keep within the maximum', () => {
    expect(typedSeconds(3, 3600, 604_800)).toBe(10_800);
    expect(switchedSeconds(10_800, 3600, 60, 604_800)).toBe(180);
    expect(switchedSeconds(600, 60, 3600, 604_800)).toBe(36_000);
    expect(switchedSeconds(12_000, 60, 3600, 604_800)).toBe(604_800);
    expect(typedSeconds(500, 3600, 604_800)).toBe(604_800);
  });
});

describe('discordWebhookPattern', () => {
  const good = 'https://discord.com/api/webhooks/123456789/abc_DEF-123';
  it.each([
    [good, true],
    ['https://discordapp.com/api/webhooks/1/x', true],
    ['https://ptb.discord.com/api/webhooks/1/x', true],
    ['https://canary.discordapp.com/api/webhooks/1/x', true],
    [`  ${good}\t`, true],
    [`${good}/`, false],
    [`${good}?wait=true`, false],
    [`${good}#x`, false],
    ['http://discord.com/api/webhooks/1/x', false],
    ['https://discord.com.evil.example/api/webhooks/1/x', false],
    ['https://evil.example/https://discord.com/api/webhooks/1/x', false],
    ['https://www.discord.com/api/webhooks/1/x', false],
    ['https://discord.com/api/webhooks/abc/x', false],
    ['https://discord.com/api/webhooks/1/', false],
    ['https://user@discord.com/api/webhooks/1/x', false],
    ['https://discord.com:8443/api/webhooks/1/x', false],
    ['https://discord.com/api/webhooks/1/x\nhttps://evil.example', false],
  ])('%j passes: %s', (text, passes) => {
    expect(isDiscordWebhook(text)).toBe(passes);
  });

  it('the stored value is tested untrimmed by screens that refuse to save', () => {
    expect(discordWebhookPattern.test(` ${good}`)).toBe(false);
  });
});

describe('texts', () => {
  it.each([
    [1, 'entry', 'entries', '1 entry'],
    [12, 'entry', 'entries', '12 entries'],
    [0, 'entry', 'entries', '0 entries'],
    [1500, 'point', undefined, '1,500 points'],
  ])('countPhrase(%i, %s, %s) = %s', (count, singular, plural, text) => {
    expect(countPhrase(count, singular, plural)).toBe(text);
  });

  const now = Date.parse('2026-03-01T12:00:00Z');
  const at = (ms: number) => new Date(now + ms).toISOString();
  it.each([
    [null, '—'],
    ['not a time', '—'],
    [at(0), 'under a minute ago'],
    [at(-30_000), 'under a minute ago'],
    [at(30_000), 'in under a minute'],
    [at(3 * 3_600_000), 'in 3 h'],
    [at(-36 * 3_600_000), '2 days ago'],
    [at(-89 * 60_000), '1 h ago'],
    [at(-90 * 60_000), '2 h ago'],
    [at(59 * 60_000 + 40_000), 'in 60 min'],
    [at(-24 * 3_600_000), '1 day ago'],
  ])('relativeTime(%s) = %s', (time, text) => {
    expect(relativeTime(time, now)).toBe(text);
  });

  it.each([
    [{ schedule: 'interval', everyHours: 1, dailyAt: 0 }, 0, 'Every hour'],
    [{ schedule: 'interval', everyHours: 6, dailyAt: 0 }, 0, 'Every 6 hours'],
    [{ schedule: 'daily', everyHours: 6, dailyAt: 1200 }, 120, 'Every day at 22:00'],
    [{ schedule: 'daily', everyHours: 6, dailyAt: 30 }, -300, 'Every day at 19:30'],
  ] as const)('scheduleSummary(%j) at offset %i = %s', (record, offset, text) => {
    expect(scheduleSummary(record, offset)).toBe(text);
  });
});

describe('local and UTC minutes', () => {
  it.each([
    [1200, 120, 1320],
    [1380, 120, 60],
    [30, -300, 1170],
    [0, 0, 0],
  ])('dailyAt %i at offset %i shows as %i local minutes', (dailyAt, offset, local) => {
    expect(localMinutes(dailyAt, offset)).toBe(local);
  });

  it.each([
    [1, 30, 120, 1410],
    [22, 0, 120, 1200],
    [23, 0, -300, 240],
  ])('%i:%i local at offset %i stores %i', (hours, minutes, offset, stored) => {
    expect(utcMinutes(hours, minutes, offset)).toBe(stored);
  });

  it.each([
    ['01:30', 90],
    ['23:59', 1439],
    ['00:00', 0],
    ['', null],
    ['1:', null],
    ['--:30', null],
    ['24:00', null],
  ])('the time text %j names %s', (text, minutes) => {
    expect(minutesOfText(text)).toBe(minutes);
  });
});

describe('loot pool hint', () => {
  const pools = [
    { id: 'p1', name: 'Metal', entries: [1, 2, 3] },
    { id: 'p2', name: 'One', entries: [1] },
  ];
  it.each([
    [[], null, 3, 'Make a loot pool first, on the Loot pools page.'],
    [pools, null, 3, 'Nothing is given until a pool is picked.'],
    [pools, 'gone', 3, 'Nothing is given until a pool is picked.'],
    [pools, 'p1', 5, 'The pool only has 3 entries, so it gives all of them.'],
    [pools, 'p2', 5, 'The pool only has 1 entry, so it gives all of them.'],
    [pools, 'p1', 3, "Each entry is picked at most once; a package's items all come together."],
  ])('%#: %s', (feedPools, poolId, picks, hint) => {
    expect(lootPoolHint(feedPools, poolId, picks)).toBe(hint);
  });
});

describe('runs and rights', () => {
  it.each([
    ['running', 'Running', 'warn'],
    ['open', 'Open', 'warn'],
    ['done', 'Done', 'ok'],
    ['failed', 'Failed', 'err'],
    ['cancelled', 'Cancelled', 'idle'],
    ['', 'Unknown', 'idle'],
  ])('a %j run shows %s in %s', (status, label, tone) => {
    expect(runBadge(status)).toEqual({ label, tone });
  });

  it.each([
    ['owner', { owner: true }, { canEdit: true, scoped: false }],
    ['events.edit on every server', { owner: false, permissions: ['events.edit'] }, { canEdit: true, scoped: false }],
    ['events.edit on some servers', { owner: false, permissions: ['events.edit'], serverIds: ['s1'] }, { canEdit: false, scoped: true }],
    ['no key', { owner: false, permissions: ['bots.manage'] }, { canEdit: false, scoped: false }],
    ['operator', { admin: true }, { canEdit: false, scoped: false }],
  ])('%s', (_, user, rights) => {
    expect(eventEditRights(accessOf(sessionFixture(user)))).toEqual(rights);
  });
});
