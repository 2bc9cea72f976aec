import { describe, expect, it } from 'vitest';
import type { InstanceView } from './live-types.ts';
import type { BotRecord } from './overview-types.ts';
import {
  activityText,
  botStatus,
  capitalised,
  currentBotStatus,
  inGameStateText,
  shortBotId,
  statusGroups,
} from './bot-status.ts';
import { botRecord } from './testing/fleet-fixtures.ts';

describe('botStatus', () => {
  it.each([
    ['running', false, 'Offline', 'err', 'attention'],
    ['crashed', false, 'Offline', 'err', 'attention'],
    [undefined, false, 'Offline', 'err', 'attention'],
    ['running', true, 'Running', 'ok', 'running'],
    ['crashed', true, 'Crashed', 'err', 'attention'],
    ['queued', true, 'Queued', 'warn', 'progress'],
    ['launching', true, 'Launching', 'warn', 'progress'],
    ['joining', true, 'Joining', 'warn', 'progress'],
    ['spawning', true, 'Spawning', 'warn', 'progress'],
    ['stopping', true, 'Stopping', 'warn', 'progress'],
    ['stopped', true, 'Stopped', 'idle', 'idle'],
    ['idle', true, 'Idle', 'idle', 'idle'],
    [undefined, true, 'Idle', 'idle', 'idle'],
    [null, true, 'Idle', 'idle', 'idle'],
    ['updating', true, 'Idle', 'idle', 'idle'],
    ['constructor', true, 'Idle', 'idle', 'idle'],
    ['Running', true, 'Idle', 'idle', 'idle'],
  ] as const)('(%s, connected %s) is %s, %s, %s', (state, connected, label, tone, group) => {
    expect(botStatus(state, connected)).toEqual({ label, tone, group });
  });

  it('orders the groups attention, progress, running, idle', () => {
    const order = Object.entries(statusGroups)
      .sort(([, a], [, b]) => a.order - b.order)
      .map(([group, { label }]) => `${group}:${label}`);
    expect(order).toEqual(['attention:Needs attention', 'progress:In progress', 'running:Running', 'idle:Idle']);
  });
});

describe('currentBotStatus', () => {
  const bot: BotRecord = botRecord('bot-000001', { serverId: 's1' });
  const view = (online: boolean, instance: InstanceView['sections']['instance']): InstanceView => ({
    instanceId: bot.id,
    serverId: 's1',
    online,
    sections: { instance },
  });

  it.each([
    ['no live view: the record', undefined, 'Running'],
    ['live state first', view(true, { state: 'crashed' }), 'Crashed'],
    ['live view without a state: the record state', view(true, { spawn: 'alive' }), 'Running'],
    ['live offline over a connected record', view(false, { state: 'running' }), 'Offline'],
  ])('%s', (_, live, label) => {
    expect(currentBotStatus(bot, live).label).toBe(label);
  });

  it('a live connected flag wins over an offline record', () => {
    expect(currentBotStatus({ ...bot, online: false }, view(true, {})).label).toBe('Running');
  });
});

describe('inGameStateText', () => {
  it.each([
    ['alive', 'Alive in game'],
    ['dead', 'Dead, respawning'],
    ['respawn', 'On the respawn screen'],
    ['creation', 'Creating character'],
    ['joining', 'Travelling to server'],
    ['menu', 'In the main menu'],
    ['swimming', null],
    ['toString', null],
    [undefined, null],
    [null, null],
  ] as const)('%s gives %s', (word, text) => {
    expect(inGameStateText(word)).toBe(text);
  });
});

describe('activityText', () => {
  it.each([
    ['state', 'running', '', 'is running', 'ok'],
    ['state', 'crashed', '', 'crashed', 'err'],
    ['state', 'queued', '', 'is waiting for its turn to launch', 'warn'],
    ['state', 'launching', '', 'is launching the game', 'warn'],
    ['state', 'joining', '', 'is joining its server', 'warn'],
    ['state', 'spawning', '', 'is spawning', 'warn'],
    ['state', 'stopping', '', 'is stopping', 'warn'],
    ['state', 'stopped', '', 'stopped', 'idle'],
    ['state', 'idle', '', 'is idle', 'idle'],
    ['state', 'updating', '', 'is updating', 'idle'],
    ['state', 'running', 'anna', 'is running', 'ok'],
    ['state', 'updating', 'anna', 'is updating', 'idle'],
    ['online', 'whatever', 'anna', 'came online', 'ok'],
    ['offline', '', '', 'went offline', 'err'],
    ['assigned', 'was moved to Island', 'anna', 'was moved to Island by anna', 'idle'],
    ['assigned', 'was taken off its server', '', 'was taken off its server', 'idle'],
    ['control', 'start', 'ben', 'was started by ben', 'idle'],
    ['control', 'stop', '', 'was stopped', 'idle'],
    ['control', 'restart', '', 'was restarted', 'idle'],
    ['control', 'restart', 'anna', 'was restarted by anna', 'idle'],
    ['control', 'auto-join on', 'anna', 'had auto-join turned on by anna', 'idle'],
    ['control', 'auto-join off', '', 'had auto-join turned off', 'idle'],
    ['control', 'was moved to the pool', 'ops', 'was moved to the pool by ops', 'idle'],
    ['control', 'constructor', '', 'constructor', 'idle'],
    ['note', 'got a new PC', 'anna', 'got a new PC', 'idle'],
  ] as const)('%s / %s / by "%s" reads "%s" (%s)', (kind, detail, by, text, tone) => {
    expect(activityText({ kind, detail, by })).toEqual({ text, tone });
  });

  it('capitalises the first letter for a text shown alone', () => {
    expect(capitalised(activityText({ kind: 'control', detail: 'restart', by: 'anna' }).text)).toBe(
      'Was restarted by anna',
    );
    expect(capitalised('')).toBe('');
  });
});

describe('shortBotId', () => {
  it.each([
    ['bot-7kq2rd4f2a9c', '4f2a9c'],
    ['4f2a', '4f2a'],
    ['abcdef', 'abcdef'],
    ['', ''],
  ])('%s gives %s', (id, short) => {
    expect(shortBotId(id)).toBe(short);
  });
});
