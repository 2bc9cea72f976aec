import { fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { BotRecord, ServerRecord } from '../../core/overview-types.ts';
import type { Session } from '../../core/session-record.ts';
import { serviceBase, stubService, withOverride, type AnswerOverride, type RecordedCall } from '../../core/testing/fake-service.ts';
import { botRecord, serverRecord } from '../../core/testing/fleet-fixtures.ts';
import { liveFixture } from '../../core/testing/live-fixture.ts';
import { renderInFrame } from '../../core/testing/screen-frame.tsx';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { settle } from '../../core/testing/settle.ts';
import { CrossChatScreen } from './CrossChatScreen.tsx';
import type { CrossChatSettings } from './cross-chat-form.ts';

const twoServers = [serverRecord('s1', 'Island PvE'), serverRecord('s2', 'The Scorched Earth Cluster')];

const initial: CrossChatSettings = { enabled: false, serverIds: null, tags: { gone: 'Old' }, showCharacter: true, showTribe: false, webhookUrl: null };

interface Setup {
  answer?: AnswerOverride;
  session?: Session;
  servers?: ServerRecord[];
  bots?: BotRecord[];
  stored?: CrossChatSettings;
}

function renderScreen({ answer, session = sessionFixture(), servers = twoServers, bots = [botRecord('b1', { serverId: 's1' })], stored: first = initial }: Setup = {}) {
  let stored = first;
  const calls = stubService(serviceBase, withOverride(answer, (call) => {
    if (call.method === 'GET') return { status: 200, body: stored };
    const body = JSON.parse(call.body ?? '{}') as Partial<CrossChatSettings>;
    stored = Object.keys(body).length === 1 ? { ...stored, ...body } : (body as CrossChatSettings);
    return { status: 200, body: stored };
  }));
  const { showLive } = renderInFrame(<CrossChatScreen />, { session, live: liveFixture({ servers, bots }) });
  return { calls, rerender: (s: ServerRecord[], b: BotRecord[]) => showLive(liveFixture({ servers: s, bots: b })) };
}

const saveButton = () => screen.getByRole('button', { name: 'Save changes' });
const puts = (calls: RecordedCall[]) => calls.filter((call) => call.method === 'PUT').map((call) => JSON.parse(call.body ?? '') as unknown);
const preview = () => screen.getByText(/bob_xbox/).textContent;
const type = (label: string, text: string) => fireEvent.change(screen.getByLabelText(label), { target: { value: text } });

beforeEach(() => vi.useFakeTimers());

describe('Cross-chat', () => {
  it('saves trimmed tags without blank ones, keeps tags of removed servers, and previews the first sharing server', async () => {
    const { calls } = renderScreen();
    expect(screen.getByText('Loading…')).toBeTruthy();
    await settle();
    expect(preview()).toBe('SERVER: [Island PvE] bob_xbox (Bob): anyone selling rexes?');
    type('Island PvE tag', '  Rag ');
    type('The Scorched Earth Cluster tag', '   ');
    fireEvent.click(screen.getByLabelText('Show the tribe'));
    expect(preview()).toBe('SERVER: [Rag] bob_xbox (Bob) [The Herd]: anyone selling rexes?');
    fireEvent.click(saveButton());
    await settle();
    expect(puts(calls)).toEqual([{ ...initial, tags: { gone: 'Old', s1: 'Rag' }, showTribe: true }]);
    expect(screen.queryByRole('button', { name: 'Save changes' })).toBeNull();
  });

  it('a long name is cut to 16 for the placeholder and the preview; a server without a bot is flagged until one arrives', async () => {
    const { rerender } = renderScreen({ bots: [] });
    await settle();
    expect(screen.getByLabelText('The Scorched Earth Cluster tag').getAttribute('placeholder')).toBe('The Scorched Ear');
    fireEvent.click(screen.getByLabelText('All servers, including ones you add later'));
    fireEvent.click(screen.getByLabelText('Island PvE shares chat'));
    expect(preview()).toContain('[The Scorched Ear]');
    expect(screen.getAllByText("No bot on it, so it can't hear or say chat")).toHaveLength(2);
    rerender(twoServers, [botRecord('b1', { serverId: 's2' })]);
    expect(screen.getAllByText("No bot on it, so it can't hear or say chat")).toHaveLength(1);
  });

  it.each([
    ['a tag with a colon', () => type('Island PvE tag', 'Rag:1'), "Tags are up to 16 letters, digits, spaces or . # & ' + - _"],
    ['one server left ticked', () => {
      fireEvent.click(screen.getByLabelText('All servers, including ones you add later'));
      fireEvent.click(screen.getByLabelText('Island PvE shares chat'));
    }, 'Pick at least two servers to share chat between.'],
    ['a webhook that is not Discord', () => type('Discord webhook URL', 'https://example.com/hook'), null],
  ])('%s blocks saving', async (_name, change, message) => {
    renderScreen();
    await settle();
    change();
    if (message !== null) expect(screen.getByText(message).className).toContain('cross-chat-error');
    expect(saveButton()).toHaveProperty('disabled', true);
  });

  it('clearing All on a one-server account asks for two servers', async () => {
    renderScreen({ servers: [serverRecord('s1', 'Island PvE')] });
    await settle();
    fireEvent.click(screen.getByLabelText('All servers, including ones you add later'));
    expect(screen.getByLabelText('Island PvE shares chat')).toHaveProperty('checked', true);
    expect(screen.getByText('Pick at least two servers to share chat between.')).toBeTruthy();
    expect(saveButton()).toHaveProperty('disabled', true);
  });

  it('a removed server in the stored list does not count towards two', async () => {
    renderScreen({ stored: { ...initial, serverIds: ['s1', 'gone'] } });
    await settle();
    expect(screen.getByText('Pick at least two servers to share chat between.')).toBeTruthy();
    fireEvent.click(screen.getByLabelText('The Scorched Earth Cluster shares chat'));
    expect(saveButton()).toHaveProperty('disabled', false);
  });

  it('the on switch saves enabled alone and keeps unsaved edits', async () => {
    const { calls } = renderScreen();
    await settle();
    type('Island PvE tag', 'Rag');
    fireEvent.click(screen.getByRole('switch', { name: 'Cross-chat on' }));
    await settle();
    expect(puts(calls)).toEqual([{ enabled: true }]);
    expect(screen.getByText('On')).toBeTruthy();
    expect(screen.getByLabelText<HTMLInputElement>('Island PvE tag').value).toBe('Rag');
    expect(screen.getByRole('button', { name: 'Undo changes' })).toBeTruthy();
  });

  it('a user with the right on some servers only sees the note and a read-only screen', async () => {
    renderScreen({ session: sessionFixture({ owner: false, permissions: ['moderation.edit'], serverIds: ['s1'] }), stored: { ...initial, webhookSet: true } });
    await settle();
    expect(screen.getByText(/only users with every server can change it/)).toBeTruthy();
    expect(screen.getByLabelText('Island PvE tag')).toHaveProperty('disabled', true);
    expect(screen.getByRole('switch', { name: 'Cross-chat on' })).toHaveProperty('disabled', true);
    expect(screen.queryByRole('button', { name: 'Send test' })).toBeNull();
    expect(screen.getByText(/A webhook is set/)).toBeTruthy();
  });

  it('with no servers says so and previews the tag Server', async () => {
    renderScreen({ servers: [] });
    await settle();
    expect(screen.getByText('No servers yet. Link Nitrado to add them.')).toBeTruthy();
    expect(preview()).toContain('[Server]');
  });

  it('a failed read shows the error with Try again and Loading… until it works', async () => {
    let fail = true;
    renderScreen({ answer: (call) => (call.method === 'GET' && fail ? { status: 500, body: { error: 'The service is down.' } } : undefined) });
    await settle();
    expect(screen.getByRole('alert').textContent).toContain('The service is down.');
    expect(screen.getByText('Loading…')).toBeTruthy();
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await settle();
    expect(screen.getByLabelText('Island PvE tag')).toBeTruthy();
  });
});
