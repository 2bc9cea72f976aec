import { fireEvent, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Session } from '../../core/session-record.ts';
import { serviceBase, stubService, withOverride, type AnswerOverride, type RecordedCall } from '../../core/testing/fake-service.ts';
import { renderInFrame } from '../../core/testing/screen-frame.tsx';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { settle } from '../../core/testing/settle.ts';
import { ModerationScreen } from './ModerationScreen.tsx';
import type { ChatFilter, ModerationAction, NameFilter } from './moderation-form.ts';

const chat: ChatFilter = { enabled: true, words: ['noob', 'well, well'], allow: [], kickAt: 3, banAt: 5, resetHours: 24, warnText: 'Watch it.', dodges: true, webhookUrl: null };
const names: NameFilter = { enabled: false, words: ['admin'], prefix: 'Survivor', webhookUrl: null };
const kick: ModerationAction = { id: 'a1', at: new Date().toISOString(), server: 'Island', implant: '12345', name: 'Bob', action: 'kick', word: 'noob', kind: 'chat', text: 'you noob', detail: '3 strikes', rawDetail: null };

/** The service's records, shared by every screen a test draws (two users at once). */
let stored: { chat: ChatFilter; names: NameFilter; actions: ModerationAction[] };

function stub(answer?: AnswerOverride): RecordedCall[] {
  return stubService(serviceBase, withOverride(answer, (call) => {
    if (call.method === 'GET') return { status: 200, body: stored };
    const which = call.path.endsWith('/chat') ? 'chat' : 'names';
    const body = JSON.parse(call.body ?? '{}') as Record<string, unknown>;
    const record = Object.keys(body).length === 1 ? { ...stored[which], ...body } : body;
    stored = { ...stored, [which]: record };
    return { status: 200, body: record };
  }));
}

function draw(session: Session = sessionFixture()) {
  return renderInFrame(<ModerationScreen />, { session });
}

const puts = (calls: RecordedCall[]) => calls.filter((call) => call.method === 'PUT').map((call) => [call.path, JSON.parse(call.body ?? '') as unknown]);

beforeEach(() => {
  vi.useFakeTimers();
  stored = { chat, names, actions: [kick] };
});

describe('Moderation', () => {
  it('a stored phrase with a comma stays whole; typed lists split at commas and lines, repeats counted once', async () => {
    const calls = stub();
    draw();
    await settle();
    const blocked = screen.getByRole('textbox', { name: 'Blocked words' });
    expect((blocked as HTMLTextAreaElement).value).toBe('noob\n"well, well"');
    expect(screen.getByText("One per line. Case doesn't matter. 2 listed.")).toBeTruthy();
    fireEvent.change(blocked, { target: { value: 'noob\n"well, well"\nscrub, loser\nnoob' } });
    expect(screen.getByText("One per line. Case doesn't matter. 4 listed.")).toBeTruthy();
    fireEvent.click(screen.getAllByRole('button', { name: 'Save changes' })[0] as HTMLElement);
    await settle();
    expect(puts(calls)).toEqual([['/account/moderation/chat', { ...chat, words: ['noob', 'well, well', 'scrub', 'loser'] }]]);
    expect(screen.queryByRole('button', { name: 'Save changes' })).toBeNull();
  });

  it.each([
    ['3', '3', true],
    ['4', '3', true],
    ['0', '3', false],
    ['3', '0', false],
  ])('kick at %s and ban at %s: broken %s', async (kickAt, banAt, broken) => {
    stub();
    draw();
    await settle();
    fireEvent.change(screen.getByLabelText('Ban at strikes'), { target: { value: banAt } });
    fireEvent.change(screen.getByLabelText('Kick at strikes'), { target: { value: kickAt } });
    expect(screen.queryByText('The ban has to come at more strikes than the kick.') !== null).toBe(broken);
    expect(screen.getAllByRole('button', { name: 'Save changes' })[0]).toHaveProperty('disabled', broken);
  });

  it('501 entries show the limit and block saving; a warning of spaces and a bad prefix block their filters', async () => {
    stub();
    draw();
    await settle();
    const many = Array.from({ length: 501 }, (_, index) => `w${index}`).join('\n');
    fireEvent.change(screen.getByRole('textbox', { name: 'Blocked words' }), { target: { value: many } });
    expect(screen.getByText('Up to 500 words; this has 501.')).toBeTruthy();
    expect(screen.getAllByRole('button', { name: 'Save changes' })[0]).toHaveProperty('disabled', true);
    fireEvent.change(screen.getByRole('textbox', { name: 'Blocked words' }), { target: { value: 'noob' } });
    fireEvent.change(screen.getByLabelText('Warning message'), { target: { value: '   ' } });
    expect(screen.getAllByRole('button', { name: 'Save changes' })[0]).toHaveProperty('disabled', true);
    fireEvent.change(screen.getByLabelText('New name prefix'), { target: { value: ' New-name ' } });
    expect(screen.getByText('Letters, digits and _ only, up to 16.')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('New name prefix'), { target: { value: ' Renamed ' } });
    expect(screen.getByText('Renamed12345')).toBeTruthy();
  });

  it('a clean copy follows another user\'s save, so a later save keeps their change (two sessions)', async () => {
    const calls = stub();
    const first = draw(sessionFixture({ token: 'fws_one' }));
    const second = draw(sessionFixture({ token: 'fws_two' }));
    await settle();
    const inFirst = within(first.container);
    const inSecond = within(second.container);
    fireEvent.change(inFirst.getByLabelText('Warning message'), { target: { value: 'Last warning.' } });
    fireEvent.click(inFirst.getAllByRole('button', { name: 'Save changes' })[0] as HTMLElement);
    await settle();
    // The second screen had no edits: the next refresh brings the first user's warning into it.
    await settle(30_000);
    expect(inSecond.getByLabelText<HTMLInputElement>('Warning message').value).toBe('Last warning.');
    expect(inSecond.queryByText(/Someone else saved/)).toBeNull();
    fireEvent.click(inSecond.getByLabelText('Look through spacing, symbols and repeated letters'));
    fireEvent.click(inSecond.getAllByRole('button', { name: 'Save changes' })[0] as HTMLElement);
    await settle();
    expect(puts(calls).at(-1)).toEqual(['/account/moderation/chat', { ...chat, warnText: 'Last warning.', dodges: false }]);
  });

  it('a dirty copy is kept and flagged when another user saves meanwhile', async () => {
    stub();
    draw();
    await settle();
    fireEvent.change(screen.getByLabelText('Warning message'), { target: { value: 'Mine.' } });
    stored = { ...stored, chat: { ...chat, kickAt: 2 } };
    await settle(30_000);
    expect(screen.getByLabelText<HTMLInputElement>('Warning message').value).toBe('Mine.');
    expect(screen.getByText(/Someone else saved/)).toBeTruthy();
  });

  it('the on switch saves enabled alone and keeps unsaved edits of that filter', async () => {
    const calls = stub();
    draw();
    await settle();
    fireEvent.change(screen.getByLabelText('New name prefix'), { target: { value: 'Renamed' } });
    fireEvent.click(screen.getByRole('switch', { name: 'Name filter on' }));
    await settle();
    expect(puts(calls)).toEqual([['/account/moderation/names', { enabled: true }]]);
    expect(screen.getByRole('switch', { name: 'Name filter on' }).getAttribute('aria-checked')).toBe('true');
    expect(screen.getByLabelText<HTMLInputElement>('New name prefix').value).toBe('Renamed');
    await settle(30_000);
    expect(screen.getByRole('switch', { name: 'Name filter on' }).getAttribute('aria-checked')).toBe('true');
    expect(screen.queryByText(/Someone else saved/)).toBeNull();
  });

  it('lists the actions with their badges and details; with none it says so without a count', async () => {
    stub();
    const view = draw();
    await settle();
    expect(screen.getByText('last 1')).toBeTruthy();
    expect(screen.getByText('Kicked')).toBeTruthy();
    expect(screen.getByText('(3 strikes)')).toBeTruthy();
    view.unmount();
    stored = { ...stored, actions: [] };
    draw();
    await settle();
    expect(screen.getByText('Nothing yet. Warnings, kicks, bans and renames show here as they happen.')).toBeTruthy();
    expect(screen.queryByText(/^last /)).toBeNull();
  });

  it('a user with the right on some servers only sees the note and read-only filters', async () => {
    stub();
    draw(sessionFixture({ owner: false, permissions: ['moderation.edit'], serverIds: ['s1'] }));
    await settle();
    expect(screen.getByText(/only users with every server can change them/)).toBeTruthy();
    expect(screen.getByRole('textbox', { name: 'Blocked words' })).toHaveProperty('disabled', true);
    expect(screen.getByRole('switch', { name: 'Chat filter on' })).toHaveProperty('disabled', true);
    expect(screen.queryByRole('button', { name: 'Send test' })).toBeNull();
  });
});
