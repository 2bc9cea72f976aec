import { describe, expect, it } from 'vitest';
import { entryWords, logKindLabel, type LogEntry } from './log-entry-text.ts';

const entry = (type: string, data: Record<string, unknown>): LogEntry => ({ key: 'k', type, at: '2025-03-03T11:00:00Z', data });
const format = (n: number) => n.toLocaleString('en-US');

describe('log entry words', () => {
  it.each([
    [entry('osd', { rarity: 'blue', lat: 12.34, lon: 56.78 }), 'Blue supply drop at 12.3, 56.8', '', null],
    [entry('points', { gamertag: 'Rex', amount: -1250, reason: 'admin', balance: 3000 }), 'Rex -1,250 (admin)', 'Balance 3,000', null],
    [entry('points', { xuid: '253', amount: 0, reason: 'kit', balance: 0 }), '253 +0 (kit)', 'Balance 0', null],
    [entry('signin', { ok: false, username: 'ben', deviceName: 'PC', ip: '1.2.3.x', reason: 'wrong token' }), 'Sign-in refused for ben', 'PC · 1.2.3.x · wrong token', 'Refused'],
    [entry('signin', { ok: true, username: 'ben', deviceName: 'PC', newDevice: false }), 'ben signed in', 'PC', null],
    [entry('signin', { ok: true, username: 'ben', newDevice: true }), 'ben signed in', '', 'New device'],
    [entry('request', { player: { name: 'Rex' }, command: 'kit', name: 'Starter', status: 'running', total: 3, done: 1 }), 'Rex used /kit Starter', '1 of 3 dinos', 'Running'],
    [entry('request', { command: 'points', name: 'x', status: 'weird' }), 'Unknown player used /points', '', null],
    [entry('moderation', { implant: '123', word: 'noob', kind: 'name', text: 'Bob', action: 'rename' }), 'Implant 123 for "noob"', 'New name: Bob', 'Renamed'],
    [entry('event', { kind: 'hunt', name: 'Treasure', status: 'done' }), 'Scavenger hunt Treasure', '', 'Done'],
    [entry('change', { action: 'odd.action', detail: '<b>x</b>' }), 'odd.action', '<b>x</b>', null],
    [entry('bot', { botId: 'abcdef123456', kind: 'control', detail: 'restart' }), 'Bot 123456 was restarted', '', null],
  ])('%o', (input, text, detail, badge) => {
    const words = entryWords(input, format);
    expect([words.text, words.detail, words.badge?.label ?? null]).toEqual([text, detail, badge]);
  });

  it('labels kinds, and an unknown kind by itself', () => {
    expect(logKindLabel('osd')).toBe('Supply drops');
    expect(logKindLabel('weather')).toBe('weather');
    expect(logKindLabel('constructor')).toBe('constructor');
  });
});
