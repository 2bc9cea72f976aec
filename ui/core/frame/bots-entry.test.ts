import { describe, expect, it } from 'vitest';
import { botRecord, instanceMap, liveView } from '../testing/fleet-fixtures.ts';
import { BotsEntryCounter, botsInScope } from './bots-entry.ts';

const states = ['running', 'crashed', 'stopped', 'launching', 'joining', 'idle'];

describe('BotsEntryCounter', () => {
  it('keeps the attention count right while counting only the changed bots', () => {
    const bots = Array.from({ length: 60 }, (_, i) => botRecord(`b${i}`, { state: states[i % states.length]! }));
    let instances = instanceMap(...bots.slice(0, 40).map((bot) => liveView(bot.id, { state: 'running' })));
    const counter = new BotsEntryCounter();
    counter.figures(bots, instances);
    let seed = 11;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    for (let delta = 0; delta < 300; delta++) {
      const builder = instances.edit();
      for (let touched = 0; touched < 1 + Math.floor(next() * 3); touched++) {
        const id = `b${Math.floor(next() * 70)}`; // some ids belong to no bot
        builder.set(id, liveView(id, { state: states[Math.floor(next() * states.length)]! }, { online: next() > 0.2 }));
      }
      instances = builder.build();
      expect(counter.figures(bots, instances)).toEqual(new BotsEntryCounter().figures(bots, instances));
    }
  });

  it('counts afresh when the overview brings new records, and says nothing before it loads', () => {
    const counter = new BotsEntryCounter();
    const instances = instanceMap();
    expect(counter.figures(null, instances)).toEqual({ count: undefined, alert: 0 });
    expect(counter.figures([botRecord('a', { state: 'crashed' })], instances)).toEqual({ count: 1, alert: 1 });
    expect(counter.figures([botRecord('a'), botRecord('b')], instances)).toEqual({ count: 2, alert: 0 });
  });
});

describe('botsInScope', () => {
  it('leaves out the bots outside the servers of a limited user, and those on no server', () => {
    const bots = [botRecord('a', { serverId: 's1', state: 'crashed' }), botRecord('b', { serverId: 's2', state: 'crashed' }), botRecord('c')];
    expect(botsInScope(bots, null)).toBe(bots);
    expect(botsInScope(null, ['s1'])).toBeNull();
    const mine = botsInScope(bots, ['s1']);
    expect(mine?.map((bot) => bot.id)).toEqual(['a']);
    expect(new BotsEntryCounter().figures(mine, instanceMap())).toEqual({ count: 1, alert: 1 });
  });
});
