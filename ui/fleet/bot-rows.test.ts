import { describe, expect, it } from 'vitest';
import type { BotRecord, ServerRecord } from '../core/overview-types.ts';
import {
  buildBotRows,
  earliestStartTime,
  groupCounts,
  headerStatusLine,
  minutesAndSeconds,
  playersOnServers,
  relaunchSeconds,
  serverRanks,
  sortBotRows,
  startSeconds,
  visibleRows,
  type BotRow,
} from './bot-rows.ts';
import { botRecord, instanceMap, liveView, serverRecord } from '../core/testing/fleet-fixtures.ts';

const noon = Date.parse('2025-03-03T12:00:00Z');
const iso = (ms: number) => new Date(ms).toISOString();

function rowsOf(bots: BotRecord[], servers: ServerRecord[] = [], views = instanceMap(), referenceTime = noon): BotRow[] {
  return [...buildBotRows({ bots, instances: views, servers, referenceTime }).rows];
}

function onlyRow(bot: BotRecord, views = instanceMap()): BotRow {
  const [row] = rowsOf([bot], [serverRecord('s1', 'Island')], views);
  if (!row) throw new Error('no row');
  return row;
}

describe('row building', () => {
  it.each([
    ['record only', botRecord('b1', { state: 'crashed' }), instanceMap(), 'crashed', true, 'Crashed'],
    ['live state first', botRecord('b1'), instanceMap(liveView('b1', { state: 'joining' })), 'joining', true, 'Joining'],
    ['live offline first', botRecord('b1'), instanceMap(liveView('b1', { state: 'running' }, { online: false })), 'running', false, 'Offline'],
    ['live online over an offline record', botRecord('b1', { online: false }), instanceMap(liveView('b1', {})), 'running', true, 'Running'],
  ])('%s', (_, bot, views, state, connected, label) => {
    const row = onlyRow(bot, views);
    expect({ state: row.state, connected: row.connected, label: row.status.label }).toEqual({ state, connected, label });
  });

  const ahead = iso(noon + 40_000);
  it.each([
    ['auto-join, 40 s ahead, connected', { startsAt: ahead }, noon + 40_000, 'Starting'],
    ['start requested, auto-join off', { autoJoin: false, startRequested: true, startsAt: ahead }, noon + 40_000, 'Starting'],
    ['neither auto-join nor a requested start', { autoJoin: false, startsAt: ahead }, null, 'Running'],
    ['at the reference time', { startsAt: iso(noon) }, null, 'Running'],
    ['unreadable time', { startsAt: 'soon' }, null, 'Running'],
    ['not connected: Offline, the start time stays', { startsAt: ahead, online: false }, noon + 40_000, 'Offline'],
  ] as const)('start time: %s', (_, fields, startTime, label) => {
    const row = onlyRow(botRecord('b1', fields));
    expect(row.startTime).toBe(startTime);
    expect(row.status.label).toBe(label);
  });

  it('takes spawn, players, detail and raw detail from the live instance, none when absent', () => {
    const views = instanceMap(liveView('b1', { spawn: 'alive', playerCount: 7, detail: 'Fine.', rawDetail: 'ok' }));
    expect(onlyRow(botRecord('b1'), views)).toMatchObject({ spawn: 'alive', players: 7, detail: 'Fine.', rawDetail: 'ok' });
    expect(onlyRow(botRecord('b1'))).toMatchObject({ spawn: null, players: null, detail: null, rawDetail: null });
  });

  it('gives every bot on a server the highest player count reported there', () => {
    const bots = [botRecord('a', { serverId: 's1' }), botRecord('b', { serverId: 's1' }), botRecord('c', { serverId: 's1' }), botRecord('d')];
    const views = instanceMap(liveView('a', { playerCount: 3 }), liveView('b', { playerCount: 9 }), liveView('d', { playerCount: 4 }));
    const rows = rowsOf(bots, [serverRecord('s1', 'Island')], views);
    expect(rows.map((row) => row.players)).toEqual([9, 9, 9, 4]);
    // Each server counts once; a bot on no server is on none of them.
    expect(playersOnServers(rows)).toBe(9);
    expect(playersOnServers(rowsOf([botRecord('x', { serverId: 's1' })]))).toBeNull();
  });

  it('keeps a row object while nothing it shows changes, also across a new overview with equal records', () => {
    const bots = [botRecord('a', { serverId: 's1' }), botRecord('b')];
    const servers = [serverRecord('s1', 'Island')];
    // The live map keeps the views a delta does not touch.
    const viewA = liveView('a', { state: 'running' });
    const first = buildBotRows({ bots, instances: instanceMap(viewA), servers, referenceTime: noon });
    const views = instanceMap(viewA, liveView('b', { state: 'queued' }));
    const second = buildBotRows({ bots, instances: views, servers, referenceTime: noon }, first).rows;
    expect(second[0]).toBe(first.rows[0]);
    expect(second[1]).not.toBe(first.rows[1]);
    expect(second[1]?.status.label).toBe('Queued');
    const reloaded = buildBotRows(
      { bots: bots.map((bot) => ({ ...bot })), instances: views, servers: [{ ...servers[0]! }], referenceTime: noon },
      { ...first, rows: second },
    ).rows;
    expect(reloaded).toEqual(second);
    expect(reloaded[0]).toBe(second[0]);
    expect(reloaded[1]).toBe(second[1]);
  });

  it('a player count change on a shared server reaches every bot on it', () => {
    const bots = [botRecord('a', { serverId: 's1' }), botRecord('b', { serverId: 's1' })];
    const servers = [serverRecord('s1', 'Island')];
    const viewB = liveView('b', {});
    const first = buildBotRows({ bots, instances: instanceMap(liveView('a', { playerCount: 3 }), viewB), servers, referenceTime: noon });
    const second = buildBotRows({ bots, instances: instanceMap(liveView('a', { playerCount: 8 }), viewB), servers, referenceTime: noon }, first);
    expect(second.rows.map((row) => row.players)).toEqual([8, 8]);
  });
});

describe('row order', () => {
  const servers = [
    serverRecord('s-zulu', 'Zulu'),
    serverRecord('s-alpha', 'alpha'),
    serverRecord('s-aerger', 'Ärger'),
    serverRecord('s-beta', 'Beta'),
  ];
  const order = (bots: BotRecord[]) => {
    const rows = rowsOf(bots, servers);
    return sortBotRows(rows, serverRanks(servers, new Intl.Collator('de'))).rows.map((row) => row.bot.id);
  };

  it('goes by group, then by server name in locale order', () => {
    const bots = [
      botRecord('idle-beta', { serverId: 's-beta', state: 'stopped' }),
      botRecord('run-zulu', { serverId: 's-zulu' }),
      botRecord('run-aerger', { serverId: 's-aerger' }),
      botRecord('crash-beta', { serverId: 's-beta', state: 'crashed' }),
      botRecord('queue-alpha', { serverId: 's-alpha', state: 'queued' }),
      botRecord('run-alpha', { serverId: 's-alpha' }),
    ];
    expect(order(bots)).toEqual(['crash-beta', 'queue-alpha', 'run-alpha', 'run-aerger', 'run-zulu', 'idle-beta']);
  });

  it('sorts again when a row changes group, and keeps the order when only other values change', () => {
    const ranks = serverRanks(servers, new Intl.Collator('de'));
    const bots = [botRecord('a', { serverId: 's-alpha' }), botRecord('b', { serverId: 's-beta' })];
    const first = sortBotRows(rowsOf(bots, servers), ranks);
    expect(first.rows.map((row) => row.bot.id)).toEqual(['a', 'b']);
    const players = sortBotRows(rowsOf(bots, servers, instanceMap(liveView('a', { playerCount: 4 }))), ranks, first);
    expect(players.order).toBe(first.order);
    expect(players.rows[0]?.players).toBe(4);
    const crashed = sortBotRows(rowsOf(bots, servers, instanceMap(liveView('b', { state: 'crashed' }))), ranks, players);
    expect(crashed.rows.map((row) => row.bot.id)).toEqual(['b', 'a']);
  });

  it('puts bots without a server after every named server of their group (a "~" stand-in would not)', () => {
    expect(new Intl.Collator('de').compare('~', 'alpha')).toBeLessThan(0);
    const bots = [
      botRecord('none-2'),
      botRecord('zulu', { serverId: 's-zulu' }),
      botRecord('gone', { serverId: 's-unknown' }),
      botRecord('none-1'),
      botRecord('alpha', { serverId: 's-alpha' }),
    ];
    expect(order(bots)).toEqual(['alpha', 'zulu', 'gone', 'none-1', 'none-2']);
  });
});

describe('visible rows and counts', () => {
  const servers = [
    serverRecord('s1', 'Island PvE', { map: 'TheIsland' }),
    serverRecord('s2', 'Cluster two', { map: 'Ragnarok' }),
    serverRecord('s3', 'Mystery', { map: null }),
  ];
  const rows = rowsOf(
    [
      botRecord('bot-aa11', { serverId: 's1' }),
      botRecord('bot-bb22', { serverId: 's2', state: 'crashed' }),
      botRecord('bot-cc33', { serverId: 's3', state: 'idle' }),
      botRecord('bot-dd44', { state: 'stopped' }),
    ],
    servers,
  );
  const ids = (filter: Parameters<typeof visibleRows>[1], search: string) => visibleRows(rows, filter, search).map((row) => row.bot.id);

  it.each([
    ['all', '', ['bot-aa11', 'bot-bb22', 'bot-cc33', 'bot-dd44']],
    ['idle', '', ['bot-cc33', 'bot-dd44']],
    ['attention', '', ['bot-bb22']],
    ['all', 'ragn', ['bot-bb22']],
    ['all', '  ISLAND ', ['bot-aa11']],
    ['all', 'DD4', ['bot-dd44']],
    ['all', 'bot-', ['bot-aa11', 'bot-bb22', 'bot-cc33', 'bot-dd44']],
    ['idle', 'island', []],
    ['running', 'zzz', []],
  ] as const)('filter %s, search "%s"', (filter, search, expected) => {
    expect(ids(filter, search)).toEqual(expected);
  });

  it('counts all rows and each group', () => {
    expect(groupCounts(rows)).toEqual({ all: 4, attention: 1, progress: 0, running: 1, idle: 2 });
  });
});

describe('header status line', () => {
  const states = (...words: string[]) => rowsOf(words.map((state, i) => botRecord(`b${i}`, { state })));
  it.each([
    ['not loaded', null, 'Loading your bots…'],
    ['no bots', [], 'No bots on your account yet.'],
    ['one crashed of three', states('running', 'running', 'crashed'), '2 of 3 bots running. 1 needs attention.'],
    ['two need attention', states('crashed', 'crashed', 'queued'), '0 of 3 bots running. 2 need attention.'],
    ['two on the way', states('running', 'running', 'running', 'queued', 'joining'), '3 of 5 bots running. 2 on the way.'],
    ['all running', states('running'), '1 of 1 bots running.'],
  ])('%s', (_, rows, line) => {
    expect(headerStatusLine(rows === null ? null : groupCounts(rows))).toBe(line);
  });
});

describe('countdowns', () => {
  const crashedRecord = botRecord('b1', { state: 'crashed', lastStateAt: '2025-03-03T12:00:00Z' });
  const at = (time: string) => Date.parse(`2025-03-03T${time}Z`);

  it.each([
    ['12:00:00', 180, '3:00'],
    ['12:00:00.400', 180, '3:00'],
    ['12:00:55', 125, '2:05'],
    ['12:02:59', 1, '0:01'],
    ['12:03:00', 0, '0:00'],
    ['12:10:00', 0, '0:00'],
  ])('relaunch of a bot crashed at 12:00:00, at %s: %s s', (time, seconds, text) => {
    const left = relaunchSeconds(onlyRow(crashedRecord), at(time));
    expect(left).toBe(seconds);
    expect(minutesAndSeconds(left ?? -1)).toBe(text);
  });

  it.each([
    ['only the live state says crashed', botRecord('b1', { lastStateAt: iso(noon) }), instanceMap(liveView('b1', { state: 'crashed' }))],
    ['only the record says crashed', crashedRecord, instanceMap(liveView('b1', { state: 'queued' }))],
    ['no time of the crash', botRecord('b1', { state: 'crashed' }), instanceMap()],
  ])('no relaunch countdown when %s', (_, bot, views) => {
    expect(relaunchSeconds(onlyRow(bot, views), noon)).toBeNull();
  });

  it.each([
    [0, 40],
    [500, 40],
    [1_000, 39],
    [39_999, 1],
    [40_000, 0],
    [45_000, 0],
  ])('start 40 s after noon, %s ms after noon: %s s', (elapsed, seconds) => {
    const row = onlyRow(botRecord('b1', { startsAt: iso(noon + 40_000) }));
    expect(startSeconds(row, noon + elapsed)).toBe(seconds);
  });

  it('knows the earliest pending start', () => {
    const rows = rowsOf([
      botRecord('a', { startsAt: iso(noon + 90_000) }),
      botRecord('b', { startsAt: iso(noon + 30_000) }),
      botRecord('c'),
    ]);
    expect(earliestStartTime(rows)).toBe(noon + 30_000);
    expect(earliestStartTime(rowsOf([botRecord('c')]))).toBeNull();
  });
});
