import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { currentAddress, navigate } from '../core/hash-router.ts';
import { serviceBase, stubService, withOverride, type AnswerOverride, type RecordedCall } from '../core/testing/fake-service.ts';
import { serverRecord } from '../core/testing/fleet-fixtures.ts';
import { liveFixture } from '../core/testing/live-fixture.ts';
import { renderInFrame } from '../core/testing/screen-frame.tsx';
import { sessionFixture } from '../core/testing/session-fixture.ts';
import { settleAnswers } from '../core/testing/settle.ts';
import type { Session } from '../core/session-record.ts';
import { PermissionsScreen } from './PermissionsScreen.tsx';
import type { AccountUser } from './user-rules.ts';
import { userTexts } from './user-texts.ts';

const servers = [serverRecord('s1', 'Island PvE', { map: 'TheIsland' }), serverRecord('s2', 'Scorched PvP')];

const owner: AccountUser = { id: 'u0', username: 'anna', owner: true, permissions: 'all', serverIds: null, disabled: false };
const ben: AccountUser = { id: 'u1', username: 'ben', owner: false, permissions: ['data.wipe', 'bots.manage'], serverIds: ['s1', 's2'], disabled: false };
const fay: AccountUser = { id: 'u2', username: 'fay', owner: false, permissions: [], serverIds: ['s1'], disabled: true };
const gus: AccountUser = { id: 'u3', username: 'gus', owner: false, permissions: 'all', serverIds: null, disabled: false };

/** Serves the users list (changed by the test through `state.users`) and empty history sections. */
function renderScreen(
  users: AccountUser[],
  { session = sessionFixture(), override }: { session?: Session; override?: AnswerOverride } = {},
) {
  const state = { users };
  const calls = stubService(serviceBase, withOverride(override, (call) => {
    if (call.path === '/account/users' && call.method === 'GET') return { status: 200, body: state.users };
    if (call.path.startsWith('/account/sign-ins') || call.path.startsWith('/account/audit')) return { status: 200, body: [] };
    if (call.path === '/account/sign-in-alerts') return { status: 200, body: { webhookUrl: null } };
    return { status: 204 };
  }));
  renderInFrame(<PermissionsScreen />, { session, live: liveFixture({ servers }) });
  return { calls, state };
}

const changes = (calls: RecordedCall[]) => calls.filter((call) => call.method !== 'GET').map((call) => `${call.method} ${call.path} ${call.body ?? ''}`.trim());


describe('App Permissions users list', () => {
  it('rows: owner and own marks, Can in the order of the choices, servers and status; the plan limit', async () => {
    const { state } = renderScreen([owner, ben, fay, gus]);
    expect(screen.getByText('Loading…')).toBeInTheDocument();
    await settleAnswers();
    expect(screen.getByText('3 of 3 users on your plan.')).toBeInTheDocument();
    const rows = screen.getAllByRole('row').slice(1, 5).map((row) => row.textContent);
    expect(rows).toEqual(['anna OwnerEverythingAllOn', 'benBots, Wipe data2 serversOn', 'fayView only1 serverOff', 'gusEverythingAllOn']);
    const newUser = screen.getByRole('button', { name: 'New user' });
    expect(newUser).toBeDisabled();
    expect(newUser).toHaveAttribute('title', "Your plan's user limit is reached");

    // Removing one frees a place once the list has reloaded; a refused removal keeps the panel with its error.
    let refuse = true;
    vi.unstubAllGlobals();
    const calls = stubService(serviceBase, (call) => {
      if (call.method === 'DELETE' && refuse) return { status: 403, body: { error: 'Not today.' } };
      if (call.method === 'DELETE') {
        state.users = state.users.filter((user) => user.id !== 'u2');
        return { status: 204 };
      }
      return { status: 200, body: call.path === '/account/users' ? state.users : [] };
    });
    fireEvent.click(screen.getByText('fay'));
    fireEvent.click(screen.getByRole('button', { name: 'Remove…' }));
    expect(screen.getByText('Remove fay for good?')).toBeInTheDocument();
    fireEvent.click(within(screen.getByRole('group', { name: 'Remove' })).getByRole('button', { name: 'Remove' }));
    await settleAnswers();
    expect(screen.getByRole('alert')).toHaveTextContent('Not today.');
    expect(screen.getByRole('heading', { name: 'fay' })).toBeInTheDocument();
    refuse = false;
    fireEvent.click(screen.getByRole('button', { name: 'Remove…' }));
    fireEvent.click(within(screen.getByRole('group', { name: 'Remove' })).getByRole('button', { name: 'Remove' }));
    await settleAnswers();
    expect(changes(calls)).toEqual(['DELETE /account/users/u2', 'DELETE /account/users/u2']);
    expect(screen.queryByRole('heading', { name: 'fay' })).toBeNull();
    expect(screen.getByText('2 of 3 users on your plan.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'New user' })).toBeEnabled();
  });

  it.each([
    [0, " Your plan doesn't include extra users.", false],
    [2, '', true],
  ])('with maxUsers %i and no extra users: the empty state', async (maxUsers, tail, button) => {
    const session = sessionFixture();
    session.me.account = { name: 'x', maxUsers };
    renderScreen([owner], { session });
    await settleAnswers();
    expect(screen.getByText('Just you so far')).toBeInTheDocument();
    expect(screen.getByText(`Add a user for each person who helps run your servers, then pick what they can do and which servers they see.${tail}`)).toBeInTheDocument();
    expect(screen.getAllByRole('button', { name: 'New user' })).toHaveLength(button ? 2 : 1);
  });

  it('the owner and own rows cannot be selected; a user with "all" shows every choice ticked', async () => {
    const session = sessionFixture({ owner: false, username: 'ben', permissions: ['users.manage', 'bots.manage', 'data.wipe'], serverIds: null });
    renderScreen([owner, ben, gus], { session });
    await settleAnswers();
    expect(screen.getByText('anna').closest('tr')).not.toHaveAttribute('tabindex');
    fireEvent.click(screen.getByText('anna'));
    fireEvent.click(screen.getByText('ben'));
    expect(screen.queryByRole('heading', { name: 'anna' })).toBeNull();
    expect(screen.queryByRole('heading', { name: 'ben' })).toBeNull();
    expect(screen.getByText('You')).toBeInTheDocument();
    fireEvent.keyDown(screen.getByText('gus').closest('tr') as HTMLElement, { key: 'Enter' });
    const points = screen.getByRole('checkbox', { name: /Points and playtime/ });
    expect(points).toBeChecked();
    expect(points).toBeDisabled();
    expect(points.closest('label')).toHaveAttribute('title', "You don't have this yourself, so you can't give it");
    expect(screen.getByRole('checkbox', { name: /^Bots/ })).toBeChecked();
    expect(screen.getByRole('button', { name: 'Save changes' })).toBeDisabled();
    // New tokens are the owner's.
    expect(screen.queryByRole('button', { name: 'New token' })).toBeNull();
  });

  it('editing: a change and its undo, the all-servers warning, saving sends keys and servers', async () => {
    const { calls } = renderScreen([owner, ben]);
    await settleAnswers();
    fireEvent.click(screen.getByText('ben'));
    const save = screen.getByRole('button', { name: 'Save changes' });
    const kits = screen.getByRole('checkbox', { name: /Chat commands and kits/ });
    fireEvent.click(kits);
    expect(save).toBeEnabled();
    expect(screen.getByText('. Only works with all servers')).toBeInTheDocument();
    fireEvent.click(kits);
    expect(save).toBeDisabled();
    expect(screen.queryByRole('button', { name: 'Undo' })).toBeNull();

    fireEvent.click(kits);
    fireEvent.click(screen.getByRole('checkbox', { name: /All servers/ }));
    expect(screen.queryByText('. Only works with all servers')).toBeNull();
    fireEvent.click(screen.getByRole('checkbox', { name: /All servers/ }));
    expect(screen.getByRole('checkbox', { name: /Island PvE/ })).not.toBeChecked();
    fireEvent.click(screen.getByRole('checkbox', { name: /Island PvE/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
    await settleAnswers();
    expect(changes(calls)).toEqual([
      'PATCH /account/users/u1 {"permissions":["bots.manage","data.wipe","commands.edit"],"serverIds":["s1"]}',
    ]);
  });

  it('a save names the version it was made from; one saved elsewhere meanwhile keeps the edits, flagged, and the next save is over it', async () => {
    const { calls, state } = renderScreen([owner, { ...ben, version: 3 }], {
      // Someone else saved Ben in between: the first save is refused as made from version 3.
      override: (call) => {
        if (call.method !== 'PATCH') return undefined;
        if (call.headers['if-match'] === '"3"') {
          state.users = [owner, { ...ben, permissions: ['bots.manage'], version: 4 }];
          return { status: 409, body: { error: 'Someone else changed this since you opened it.' } };
        }
        return { status: 200, body: {} };
      },
    });
    await settleAnswers();
    fireEvent.click(screen.getByText('ben'));
    fireEvent.click(screen.getByRole('checkbox', { name: /Chat commands and kits/ }));
    expect(screen.queryByText(userTexts.changedElsewhere)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
    await settleAnswers();
    expect(screen.getByText('Someone else changed this since you opened it.')).toBeInTheDocument();
    expect(screen.getByText(userTexts.changedElsewhere)).toBeInTheDocument();
    expect(screen.getByRole('checkbox', { name: /Chat commands and kits/ })).toBeChecked();
    fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
    await settleAnswers();
    const patches = calls.filter((call) => call.method === 'PATCH');
    expect(patches.map((call) => [call.headers['if-match'], call.body])).toEqual([
      ['"3"', '{"permissions":["bots.manage","data.wipe","commands.edit"],"serverIds":["s1","s2"]}'],
      ['"4"', '{"permissions":["bots.manage","data.wipe","commands.edit"],"serverIds":["s1","s2"]}'],
    ]);
    // Undoing shows theirs and drops the flag.
    fireEvent.click(screen.getByRole('checkbox', { name: /Wipe data/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Undo' }));
    expect(screen.queryByText(userTexts.changedElsewhere)).toBeNull();
  });

  it('leaving with unsaved edits asks first; saved or undone edits let the user go', async () => {
    navigate('/permissions', { force: true });
    renderScreen([owner, ben]);
    await settleAnswers();
    fireEvent.click(screen.getByText('ben'));
    fireEvent.click(screen.getByRole('checkbox', { name: /Chat commands and kits/ }));
    act(() => navigate('/bots'));
    expect(currentAddress()).toBe('/permissions');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Keep editing' }));
    fireEvent.click(screen.getByRole('button', { name: 'Keep editing' }));
    expect(screen.queryByText('Leave without saving your changes?')).toBeNull();
    expect(screen.getByRole('checkbox', { name: /Chat commands and kits/ })).toBeChecked();

    fireEvent.click(screen.getByRole('button', { name: 'Undo' }));
    act(() => navigate('/bots'));
    expect(currentAddress()).toBe('/bots');

    // The screen stays mounted here (no route table), so the same panel is edited again.
    act(() => navigate('/permissions', { force: true }));
    fireEvent.click(screen.getByRole('checkbox', { name: /Chat commands and kits/ }));
    act(() => navigate('/bots'));
    expect(currentAddress()).toBe('/permissions');
    fireEvent.click(screen.getByRole('button', { name: 'Leave' }));
    expect(currentAddress()).toBe('/bots');
  });

  it('a user limited to some servers: "All servers" disabled, a new user starts with no servers', async () => {
    const session = sessionFixture({ owner: false, username: 'ben', permissions: ['users.manage'], serverIds: ['s1'] });
    renderScreen([owner, ben], { session });
    await settleAnswers();
    fireEvent.click(screen.getByRole('button', { name: 'New user' }));
    expect(screen.getByRole('checkbox', { name: /All servers/ })).toBeDisabled();
    expect(screen.getByRole('checkbox', { name: /Island PvE/ })).not.toBeChecked();
  });

  it('adding: the name turns lower case, 3 characters at least; the token once; Done selects the new user', async () => {
    let fail = true;
    const { calls, state } = renderScreen([owner], {
      override: (call) => {
        if (call.method !== 'POST') return undefined;
        if (fail) return { status: 409, body: { error: 'That username is taken. Pick another.' } };
        state.users = [owner, { ...ben, id: 'u9', username: 'mia' }];
        return { status: 200, body: { user: { id: 'u9', username: 'mia' }, token: 'fwu_secret' } };
      },
    });
    await settleAnswers();
    fireEvent.click(screen.getAllByRole('button', { name: 'New user' })[0] as HTMLElement);
    const name = screen.getByRole('textbox', { name: 'Username' });
    expect(name).toHaveFocus();
    fireEvent.change(name, { target: { value: 'MI' } });
    expect(name).toHaveValue('mi');
    expect(screen.getByRole('button', { name: 'Add user' })).toBeDisabled();
    fireEvent.change(name, { target: { value: ' Mia ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add user' }));
    await settleAnswers();
    expect(screen.getByRole('alert')).toHaveTextContent('That username is taken. Pick another.');
    expect(name).toHaveValue(' mia ');
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Add user' }));
    await settleAnswers();
    expect(changes(calls).at(-1)).toBe('POST /account/users {"username":"mia","permissions":[],"serverIds":null}');
    expect(screen.getByText('User added')).toBeInTheDocument();
    expect(screen.getByText('fwu_secret')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Done' }));
    await settleAnswers();
    expect(screen.queryByText('fwu_secret')).toBeNull();
    expect(screen.getByRole('heading', { name: 'mia' })).toBeInTheDocument();
  });

  it('owner: a new token is shown once; turning off sends the opposite state', async () => {
    const { calls } = renderScreen([owner, fay], {
      override: (call) => (call.path.endsWith('/token') ? { status: 200, body: { token: 'fwu_new' } } : undefined),
    });
    await settleAnswers();
    fireEvent.click(screen.getByText('fay'));
    expect(screen.getByText("Turned off. They can't sign in.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Turn on' }));
    await settleAnswers();
    fireEvent.click(screen.getByRole('button', { name: 'New token' }));
    await settleAnswers();
    expect(screen.getByText('New token for fay')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Done' }));
    expect(screen.getByRole('button', { name: 'New token' })).toBeInTheDocument();
    expect(changes(calls)).toEqual(['PATCH /account/users/u2 {"disabled":false}', 'POST /account/users/u2/token']);
  });
});
