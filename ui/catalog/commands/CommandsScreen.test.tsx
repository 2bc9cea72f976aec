import { fireEvent, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Session } from '../../core/session-record.ts';
import { serviceBase, stubService, withOverride, type AnswerOverride, type RecordedCall } from '../../core/testing/fake-service.ts';
import { serverRecord } from '../../core/testing/fleet-fixtures.ts';
import { liveFixture } from '../../core/testing/live-fixture.ts';
import { renderInFrame } from '../../core/testing/screen-frame.tsx';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { settle } from '../../core/testing/settle.ts';
import { economyFixture } from '../../shared/economy/testing/economy-fixture.ts';
import type { TeleportPlace } from '../teleports/teleport-form.ts';
import { COMMAND_CHANGED_ELSEWHERE, type ChatCommand } from './command-texts.ts';
import { CommandsScreen } from './CommandsScreen.tsx';

const servers = [serverRecord('s1', 'Island PvE', { map: 'TheIsland' }), serverRecord('s2', 'Rag', { map: 'Ragnarok' })];
const green: TeleportPlace = { id: 'p1', name: 'green', map: 'ScorchedEarth_p', x: 1.4, y: -2.6, z: 3, delaySec: 0, cooldownSec: 604_800, cost: 0, enabled: false };

function renderScreen(answer: AnswerOverride, session: Session = sessionFixture({ permissions: ['commands.edit'] })): RecordedCall[] {
  const commands: ChatCommand[] = [
    { name: 'suicide', enabled: true, cooldownSec: 600, cost: 0 },
    { name: 'imprint', enabled: true, cooldownSec: 60, cost: 5, anyTamed: false },
    { name: 'dance', enabled: false, cooldownSec: 0, cost: 0 },
  ];
  const calls = stubService(serviceBase, withOverride(answer, (call) => {
    if (call.path === '/account/economy') return { status: 200, body: { settings: economyFixture(), stats: { players: 0, points: 0, playtimeWeekSec: 0 } } };
    if (call.method === 'GET') return { status: 200, body: { commands, places: [green] } };
    if (call.method === 'PUT') {
      const name = call.path.split('/').at(-1) ?? '';
      const command = commands.find((each) => each.name === name);
      return { status: 200, body: { ...command, ...(JSON.parse(call.body ?? '{}') as object) } };
    }
    return { status: 200, body: {} };
  }));
  renderInFrame(<CommandsScreen />, { session, live: liveFixture({ servers }) });
  return calls;
}

const sent = (calls: RecordedCall[], method: string) => calls.filter((call) => call.method === method).map((call) => [call.path, JSON.parse(call.body ?? 'null') as unknown]);

beforeEach(() => vi.useFakeTimers());

describe('Commands', () => {
  it('600 s shows as 10 minutes; 15 minutes brings Save, which sends cooldown and cost together; back to stored hides it', async () => {
    const calls = renderScreen(() => undefined);
    await settle();
    const cooldown = screen.getByLabelText<HTMLInputElement>('/suicide cooldown');
    expect(cooldown.value).toBe('10');
    expect(screen.getByLabelText<HTMLSelectElement>('/suicide cooldown unit').selectedOptions[0]?.textContent).toBe('minutes');
    fireEvent.change(cooldown, { target: { value: '10' } });
    expect(screen.queryByRole('button', { name: 'Save' })).toBeNull();
    fireEvent.change(cooldown, { target: { value: '15' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await settle();
    expect(sent(calls, 'PUT')).toEqual([['/account/commands/suicide', { cooldownSec: 900, cost: 0 }]]);
    expect(screen.queryByRole('button', { name: 'Save' })).toBeNull();
    expect(screen.getByLabelText('/suicide cost in Gems')).toBeTruthy();
  });

  it('Save names the version; refused as older, the list loads again, the edit stays flagged, and Save goes over it; a row without edits follows', async () => {
    let version = 1;
    let imprintCost = 5;
    const calls = renderScreen((call) => {
      if (call.method === 'GET' && call.path === '/account/commands') {
        return { status: 200, body: { places: [], commands: [
          { name: 'suicide', enabled: true, cooldownSec: 600, cost: version === 1 ? 0 : 50, version },
          { name: 'imprint', enabled: true, cooldownSec: 60, cost: imprintCost, anyTamed: false },
        ] } };
      }
      if (call.method === 'PUT' && call.headers['if-match'] === '"1"') {
        version = 2;
        imprintCost = 7;
        return { status: 409, body: { error: 'Someone else changed this since you opened it.' } };
      }
      return undefined;
    });
    await settle();
    fireEvent.change(screen.getByLabelText('/suicide cooldown'), { target: { value: '15' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await settle();
    expect(screen.getByText('Someone else changed this since you opened it.')).toBeInTheDocument();
    expect(screen.getByText(COMMAND_CHANGED_ELSEWHERE)).toBeInTheDocument();
    expect(screen.getByLabelText<HTMLInputElement>('/suicide cooldown').value).toBe('15');
    // Imprint had no edits: it shows the new cost.
    expect(screen.getByLabelText<HTMLInputElement>('/imprint cost in Gems').value).toBe('7');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await settle();
    expect(calls.filter((call) => call.method === 'PUT').map((call) => [call.headers['if-match'], call.body])).toEqual([
      ['"1"', JSON.stringify({ cooldownSec: 900, cost: 0 })],
      ['"2"', JSON.stringify({ cooldownSec: 900, cost: 0 })],
    ]);
    expect(screen.queryByText(COMMAND_CHANGED_ELSEWHERE)).toBeNull();
  });

  it('the switch sends enabled alone; when it fails it still shows on and the banner says why', async () => {
    const calls = renderScreen((call) => (call.method === 'PUT' ? { status: 500, body: { error: 'Could not save.' } } : undefined));
    await settle();
    fireEvent.click(screen.getByRole('switch', { name: '/suicide on' }));
    await settle();
    expect(sent(calls, 'PUT')).toEqual([['/account/commands/suicide', { enabled: false }]]);
    expect(screen.getByRole('switch', { name: '/suicide on' }).getAttribute('aria-checked')).toBe('true');
    expect(screen.getByText('Could not save.')).toBeTruthy();
  });

  it('a command without texts shows as its name; imprint has the grown dinos box', async () => {
    const calls = renderScreen(() => undefined);
    await settle();
    expect(screen.getByText('/dance')).toBeTruthy();
    fireEvent.click(screen.getByRole('checkbox', { name: 'Grown dinos too' }));
    await settle();
    expect(sent(calls, 'PUT')).toEqual([['/account/commands/imprint', { anyTamed: true }]]);
    expect(screen.getByRole('checkbox', { name: 'Grown dinos too' })).toHaveProperty('checked', true);
  });

  it('a user with the right but only some servers sees the note and every control disabled', async () => {
    renderScreen(() => undefined, sessionFixture({ owner: false, permissions: ['commands.edit'], serverIds: ['s1'] }));
    await settle();
    expect(screen.getByText(/only users with every server can change them/)).toBeTruthy();
    expect(screen.getByRole('switch', { name: '/suicide on' })).toHaveProperty('disabled', true);
    expect(screen.queryByRole('button', { name: 'Add place' })).toBeNull();
  });

  it('the places table reads map, position, wait, cooldown and cost; an edited place is saved with its body and the data loaded again', async () => {
    const calls = renderScreen(() => undefined);
    await settle();
    const row = screen.getByRole('row', { name: /\/tp green/ });
    expect(within(row).getByText('Scorched Earth')).toBeTruthy();
    expect(within(row).getByText('(no servers)', { exact: false })).toBeTruthy();
    expect(row.textContent).toContain('1, -3, 3');
    expect(row.textContent).toContain('None168 hFreeOff');
    fireEvent.keyDown(row, { key: 'Enter' });
    const editor = screen.getByRole('group', { name: 'Edit /tp green' });
    expect(within(editor).getByText('Teleports right away.')).toBeTruthy();
    expect(within(editor).getByLabelText<HTMLInputElement>('Cooldown').value).toBe('168');
    fireEvent.change(within(editor).getByLabelText('Paste the position from ccc'), { target: { value: '10,20' } });
    fireEvent.change(within(editor).getByLabelText('Paste the position from ccc'), { target: { value: '-12345.6 7890.1 -345.2 12.5' } });
    fireEvent.change(within(editor).getByLabelText('Name'), { target: { value: 'Green Obelisk' } });
    const gets = calls.filter((call) => call.path === '/account/commands').length;
    fireEvent.click(within(editor).getByRole('button', { name: 'Save changes' }));
    await settle();
    expect(sent(calls, 'PATCH')).toEqual([
      ['/account/teleports/p1', { name: 'greenobelisk', map: 'ScorchedEarth_p', x: -12345.6, y: 7890.1, z: -345.2, delaySec: 0, cooldownSec: 604_800, cost: 0, enabled: false }],
    ]);
    expect(calls.filter((call) => call.path === '/account/commands').length).toBe(gets + 1);
    expect(screen.queryByRole('group', { name: /Edit \/tp/ })).toBeNull();
  });

  it('a refused place keeps the editor open with the service text', async () => {
    renderScreen((call) => (call.method === 'POST' ? { status: 409, body: { error: "There's already a place called /tp green on this map." } } : undefined));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Add place' }));
    const editor = screen.getByRole('group', { name: 'New place' });
    expect(within(editor).getByRole('combobox', { name: 'Map' })).toHaveProperty('value', 'TheIsland');
    fireEvent.change(within(editor).getByLabelText('Name'), { target: { value: 'green' } });
    fireEvent.click(within(editor).getByRole('button', { name: 'Add place' }));
    await settle();
    expect(within(editor).getByRole('alert').textContent).toBe("There's already a place called /tp green on this map.");
    expect(within(editor).getByLabelText<HTMLInputElement>('Name').value).toBe('green');
  });
});
