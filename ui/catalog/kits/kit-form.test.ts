import { describe, expect, it } from 'vitest';
import { claimCommands, newKitItem } from '../../shared/kit-item/kit-item.ts';
import { sendsAs } from '../../shared/kit-item/KitItemsTable.tsx';
import { bodyOf, bodyText, clockTime, contentsLine, cooldownHours, defaultRules, dinosNote, itemsNote, limitEdit, localDateTime, nameProblem, newKit, requestBody, rulesProblem, toggledDay, typedKitName, type Kit, type KitDino, type KitRules } from './kit-form.ts';

const dino = (count: number, pair = false): KitDino => ({ blueprint: 'x', count, pair, wild: Array<number>(8).fill(0), tamed: Array<number>(8).fill(0), colors: Array<number>(6).fill(0) });
const rules = (change: Partial<KitRules>): KitRules => ({ ...defaultRules, ...change });

describe('kit names', () => {
  it.each([
    ['PvP Kit', 'pvpkit', null],
    ['pvp.kit', 'pvp.kit', 'Use letters, numbers, - and _ only.'],
    ['', '', null],
    ['a'.repeat(40), 'a'.repeat(32), null],
  ])('%s', (typed, name, message) => {
    expect(typedKitName(typed)).toBe(name);
    expect(nameProblem(name)).toEqual({ blocks: name === '' || message !== null, message });
  });
});

describe('counts', () => {
  it('10,000 ingots in stacks of 2,000 send 5 commands; no stack size sends 1', () => {
    const ingots = { ...newKitItem('ingot'), qty: 10_000, stack: 2_000 };
    expect(claimCommands([ingots])).toBe(5);
    expect(sendsAs(ingots)).toBe('Sends as 5 commands of up to 2,000');
    expect(sendsAs({ ...ingots, stack: null })).toBeNull();
    expect(itemsNote([ingots])).toEqual({ text: 'A claim sends 5 commands', over: null });
  });

  it('over the limits the notes say the most, in the error colour, without blocking', () => {
    expect(itemsNote([{ ...newKitItem('x'), qty: 201, stack: 1 }])?.over).toBe(', the most is 200');
    expect(dinosNote([dino(30), dino(30, true)])).toEqual({ text: '90 dinos', over: ', the most is 50' });
    expect(dinosNote([])).toBeNull();
    expect(itemsNote([])).toBeNull();
  });

  it.each([
    [[], 0, 'Empty'],
    [[newKitItem('a'), newKitItem('b')], 1, '2 items, 1 dino'],
    [[], 3, '3 dinos'],
    [[newKitItem('a')], 0, '1 item'],
  ])('the list row reads %#', (items, dinoCount, line) => {
    expect(contentsLine({ items, dinoCount })).toBe(line);
  });
});

describe('rules check', () => {
  it.each([
    ['nothing set', rules({}), null],
    ['until at from', rules({ from: '2026-06-01T16:00:00.000Z', until: '2026-06-01T16:00:00.000Z' }), 'The end date has to be after the start.'],
    ['until after from', rules({ from: '2026-06-01T16:00:00.000Z', until: '2026-06-01T16:01:00.000Z' }), null],
    ['same hours', rules({ schedule: { days: [1], startMin: 60, endMin: 60 } }), 'The hours need a start and end that differ.'],
    ['no days', rules({ schedule: { days: [], startMin: 60, endMin: 120 } }), 'Pick at least one day.'],
    ['past midnight', rules({ schedule: { days: [5], startMin: 1320, endMin: 120 } }), null],
    ['max at min', rules({ minPlayHours: 5, maxPlayHours: 5 }), 'The most hours played has to be more than the least.'],
    ['only a max', rules({ maxPlayHours: 5 }), null],
  ])('%s', (_name, value, problem) => {
    expect(rulesProblem(value)).toBe(problem);
  });
});

describe('conversions', () => {
  it('cooldown hours: 1.5 h is 5,400 s and back; empty is 0', () => {
    expect(cooldownHours.stored(1.5)).toBe(5400);
    expect(cooldownHours.shown(5400)).toBe(1.5);
    expect(cooldownHours.shown(0)).toBeNull();
    expect(cooldownHours.stored(null)).toBe(0);
  });

  it('dates go between the local field and UTC text; an emptied field is null', () => {
    const iso = '2024-06-01T16:00:00.000Z';
    expect(localDateTime.stored(localDateTime.shown(iso))).toBe(iso);
    expect(localDateTime.stored('')).toBeNull();
  });

  it.each([
    ['18:00', 1080],
    ['07:05', 425],
    ['', 0],
    ['09', 540],
  ])('time %s is %i minutes', (text, minutes) => {
    expect(clockTime.stored(text)).toBe(minutes);
  });

  it('a limit first set is per day; emptied it is no limit; days stay in order', () => {
    expect(limitEdit(null, 3)).toEqual({ limit: 3, period: 'day' });
    expect(limitEdit({ limit: 3, period: 'week' }, 4)).toEqual({ limit: 4, period: 'week' });
    expect(limitEdit({ limit: 3, period: 'week' }, null)).toBeNull();
    expect(toggledDay([1, 5], 3)).toEqual([1, 3, 5]);
    expect(toggledDay([1, 3, 5], 3)).toEqual([1, 5]);
  });
});

describe('bodies', () => {
  it('a loaded kit missing rule fields gets the defaults and compares equal to its body; the request carries only body fields', () => {
    const kit: Kit = { id: 'k1', name: 'pvp', enabled: true, serverIds: null, dinoDelivery: 'unclaim', items: [], dinos: [], rules: { cost: 5 }, dinoCount: 0, rulesSummary: '5 Gems' };
    const body = bodyOf(kit);
    expect(body.rules).toEqual({ ...defaultRules, cost: 5 });
    expect(bodyText(body)).toBe(bodyText(bodyOf(kit)));
    expect(Object.keys(requestBody(body)).sort()).toEqual(['dinoDelivery', 'dinos', 'enabled', 'items', 'name', 'rules', 'serverIds']);
    expect(requestBody({ ...body, rules: { ...body.rules, description: '  ' } }).rules.description).toBeNull();
  });

  it('a limited user\'s new kit starts on its own servers, never on all', () => {
    expect(newKit(['s1']).serverIds).toEqual(['s1']);
    expect(newKit(null).serverIds).toBeNull();
  });
});
