import { describe, expect, it } from 'vitest';
import { instanceMap, liveView } from '../../core/testing/fleet-fixtures.ts';
import { boardCounts, boardHeaderStatus, buildBoard, nameRanks, noMatchText, sortBoard, visibleBoardRows } from './board-rows.ts';
import { serverChoices } from './board-choices.ts';
import type { AdminBotRecord } from './board-types.ts';
import { adminBot } from './testing/board-fixtures.ts';


const collator = new Intl.Collator('en');
const order = (records: AdminBotRecord[], instances = instanceMap()) => {
  const built = buildBoard(records, instances);
  return sortBoard(built.rows, nameRanks(records, collator)).rows.map((row) => row.record.id);
};

describe('board order', () => {
  it('goes by group, then customer with the pool last, then Windows user', () => {
    const records = [
      adminBot('pool', { accountId: null, account: null, windowsUser: 'a' }),
      adminBot('zulu', { account: 'zulu', accountId: 'z' }),
      adminBot('alpha2', { account: 'Alpha', windowsUser: 'bot02' }),
      adminBot('alpha1', { account: 'Alpha', windowsUser: 'bot01' }),
      adminBot('crashed', { account: 'zulu', accountId: 'z', state: 'crashed', live: { state: 'crashed' } }),
    ];
    expect(order(records)).toEqual(['crashed', 'alpha1', 'alpha2', 'zulu', 'pool']);
  });

  it('takes the live state over the record: a running bot gone offline needs attention', () => {
    const records = [adminBot('a'), adminBot('b', { windowsUser: 'bot02' })];
    const instances = instanceMap(liveView('b', { state: 'running' }, { online: false }));
    const built = buildBoard(records, instances);
    expect(built.rows[1]?.status).toMatchObject({ label: 'Offline', group: 'attention' });
    expect(boardCounts(built.rows)).toMatchObject({ all: 2, attention: 1, running: 1, pool: 0 });
    expect(order(records, instances)).toEqual(['b', 'a']);
  });

  it('rebuilds only the rows whose live view changed', () => {
    const records = [adminBot('a'), adminBot('b')];
    const first = buildBoard(records, instanceMap(liveView('a', { playerCount: 1 })));
    const next = buildBoard(records, instanceMap(liveView('a', { playerCount: 2 })), first);
    expect(next.rows[0]).not.toBe(first.rows[0]);
    expect(next.rows[0]?.playerCount).toBe(2);
    expect(next.rows[1]).toBe(first.rows[1]);
    // A new load with the same values keeps every row.
    expect(buildBoard(records.map((record) => ({ ...record, live: { ...record.live } })), next.instances, next).rows).toEqual(next.rows);
  });
});

describe('header and filters', () => {
  it.each([
    [{ all: 3, attention: 0, progress: 0, running: 2, idle: 1, pool: 1 }, '2 of 3 running. 1 in the pool.'],
    [{ all: 3, attention: 1, progress: 0, running: 2, idle: 0, pool: 0 }, '2 of 3 running. 0 in the pool. 1 need attention.'],
  ])('%j reads %s', (counts, text) => {
    expect(boardHeaderStatus(counts)).toBe(text);
  });

  it('searches customer, server, user, PC and id; spaces keep every row and quote nothing', () => {
    const rows = buildBoard(
      [adminBot('b1x', { server: 'Island PvE' }), adminBot('b2y', { accountId: null, account: null, machine: 'RACK-9' })],
      instanceMap(),
    ).rows;
    const ids = (filter: Parameters<typeof visibleBoardRows>[1], search: string) => visibleBoardRows(rows, filter, search).map((row) => row.record.id);
    expect(ids('all', '  island ')).toEqual(['b1x']);
    expect(ids('all', 'rack')).toEqual(['b2y']);
    expect(ids('all', 'B2Y')).toEqual(['b2y']);
    expect(ids('pool', '')).toEqual(['b2y']);
    expect(ids('all', '   ')).toEqual(['b1x', 'b2y']);
    expect(noMatchText('   ')).toBe('No bot matches this filter.');
    expect(noMatchText(' Ark ')).toBe('No bot matches this filter and “ Ark ”.');
  });
});

describe('server choices', () => {
  it('marks taken and non-Nitrado servers, keeps the bot’s own, shows a status that is not “started”', () => {
    const choices = serverChoices(
      [
        { id: 's1', name: 'Own', instances: [{ id: 'me' }], nitradoServiceId: '1', nitradoStatus: 'started' },
        { id: 's2', name: 'Taken', instances: [{ id: 'other' }], nitradoServiceId: '2', nitradoStatus: 'started' },
        { id: 's3', name: 'Home', instances: [{ id: 'me' }], nitradoServiceId: '', nitradoStatus: '' },
        { id: 's4', name: 'Stopped', instances: [], nitradoServiceId: '4', nitradoStatus: 'stopped' },
      ],
      'me',
    );
    expect(choices.map((choice) => [choice.label, choice.disabled])).toEqual([
      ['Not on a server', false],
      ['Own', false],
      ['Taken (has a bot)', true],
      ['Home (not on Nitrado)', true],
      ['Stopped (stopped)', false],
    ]);
  });
});

describe('order after live changes', () => {
  it('moving rows that changed group gives the order a full sort gives', () => {
    const records = Array.from({ length: 60 }, (_, i) =>
      adminBot(`b${String(i).padStart(2, '0')}`, {
        accountId: i % 7 === 0 ? null : `acc_${i % 5}`,
        account: i % 7 === 0 ? null : `Customer ${i % 5}`,
        windowsUser: `bot0${i % 3}`,
      }),
    );
    const ranks = nameRanks(records, collator);
    const first = buildBoard(records, instanceMap());
    const sorted = sortBoard(first.rows, ranks);
    const states = ['crashed', 'queued', 'stopped', 'running'];
    const views = records.filter((_, i) => i % 4 === 1).map((record, i) => liveView(record.id, { state: states[i % states.length] }));
    const next = buildBoard(records, instanceMap(...views), first);
    const moved = sortBoard(next.rows, ranks, sorted);
    expect(moved.rows.map((row) => row.record.id)).toEqual(sortBoard(next.rows, ranks).rows.map((row) => row.record.id));
    expect(moved.rows[0]?.status.group).toBe('attention');
  });
});
