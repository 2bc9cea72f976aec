import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { ServerRecord } from '../../core/overview-types.ts';
import type { Session } from '../../core/session-record.ts';
import { serviceBase, stubService, withOverride, type Answer, type AnswerOverride } from '../../core/testing/fake-service.ts';
import { botRecord, serverRecord } from '../../core/testing/fleet-fixtures.ts';
import { liveFixture } from '../../core/testing/live-fixture.ts';
import { renderInFrame } from '../../core/testing/screen-frame.tsx';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { settleAnswers } from '../../core/testing/settle.ts';
import { NitradoScreen } from './NitradoScreen.tsx';

const servers: ServerRecord[] = [
  serverRecord('s1', 'Island', { map: 'TheIsland', nitradoServiceId: 1, nitradoStatus: 'started' }),
  serverRecord('s2', 'Own host', { nitradoServiceId: null }),
  serverRecord('s3', 'Quiet', { map: null, nitradoServiceId: 3, nitradoStatus: null }),
  serverRecord('s4', 'Gone', { nitradoServiceId: 4, nitradoStatus: 'missing' }),
  serverRecord('s5', 'Resting', { nitradoServiceId: 5, nitradoStatus: 'stopped' }),
];
const links = [
  { id: 'n1', label: 'Main', last4: 'wxyz', createdAt: '2025-03-01T10:00:00Z' },
  { id: 'n2', label: 'Side', last4: 'abcd', createdAt: '2025-03-02T10:00:00Z' },
];

const bots = [botRecord('b1', { serverId: 's2' }), botRecord('b2', { serverId: 's1' })];

function renderScreen(answer: AnswerOverride, session: Session = sessionFixture()) {
  const refresh = vi.fn(() => Promise.resolve());
  const calls = stubService(serviceBase, withOverride(answer, (call) => (call.method === 'GET' ? { status: 200, body: links } : { status: 204 })));
  renderInFrame(<NitradoScreen />, { session, live: liveFixture({ bots, servers, refresh }) });
  return { calls, refresh };
}

describe('Nitrado screen', () => {
  it('lists only servers on Nitrado with their status texts and bots; others send no request', async () => {
    const { calls } = renderScreen(() => undefined, sessionFixture({ owner: false, permissions: ['bots.manage'] }));
    await settleAnswers();
    expect(calls).toHaveLength(0);
    const rows = screen.getAllByRole('row').slice(1).map((row) => row.textContent);
    expect(rows).toEqual(['IslandTheIslandUpHas a bot', 'Quiet—Not knownNone', 'Gone—Not on the tokenNone', 'Resting—StoppedNone']);
    expect(screen.getByText('Not known')).toHaveClass('tone-text-err');
    expect(screen.getByText('Up')).toHaveClass('tone-text-ok');
    expect(screen.queryByText('Linked tokens')).toBeNull();
  });

  it('link: 19 characters keep the button disabled, 20 enable it; the notice in singular and plural; the token field empties', async () => {
    let added = 1;
    const { calls, refresh } = renderScreen((call) => (call.method === 'POST' ? { status: 200, body: { added } } : undefined));
    await settleAnswers();
    expect(screen.getByText('wxyz')).toBeInTheDocument();
    const button = screen.getByRole('button', { name: 'Link and read servers' });
    const field = screen.getByLabelText('Long-life token');
    fireEvent.change(field, { target: { value: ` ${'x'.repeat(19)} ` } });
    expect(button).toBeDisabled();
    fireEvent.change(field, { target: { value: 'x'.repeat(20) } });
    fireEvent.click(button);
    await settleAnswers();
    expect(screen.getByRole('status')).toHaveTextContent('Linked. 1 game server added.');
    expect(field).toHaveValue('');
    expect(screen.getByLabelText('Name')).toHaveValue('Main');
    expect(refresh).toHaveBeenCalled();
    added = 3;
    fireEvent.change(field, { target: { value: 'y'.repeat(20) } });
    fireEvent.click(button);
    await settleAnswers();
    expect(screen.getByRole('status')).toHaveTextContent('Linked. 3 game servers added.');
    expect(calls.filter((call) => call.method === 'POST').map((call) => call.body)).toEqual([
      JSON.stringify({ label: 'Main', token: 'x'.repeat(20) }),
      JSON.stringify({ label: 'Main', token: 'y'.repeat(20) }),
    ]);
  });

  it('a refused link shows the service text and keeps the form', async () => {
    renderScreen((call) => (call.method === 'POST' ? { status: 400, body: { error: 'Nitrado refused the token.' } } : undefined));
    await settleAnswers();
    fireEvent.change(screen.getByLabelText('Long-life token'), { target: { value: 'z'.repeat(24) } });
    fireEvent.click(screen.getByRole('button', { name: 'Link and read servers' }));
    await settleAnswers();
    expect(screen.getByText('Nitrado refused the token.')).toBeInTheDocument();
    expect(screen.getByLabelText('Long-life token')).toHaveValue('z'.repeat(24));
    expect(screen.queryByRole('button', { name: 'Try again' })).toBeNull();
  });

  it('while one token is read, every refresh and the link button wait, the remove buttons stay usable; a finished removal does not free them', async () => {
    let finishSync: (answer: Answer) => void = () => undefined;
    renderScreen((call) => {
      if (call.path.endsWith('/sync')) return new Promise<Answer>((resolve) => (finishSync = resolve));
      return undefined;
    });
    await settleAnswers();
    fireEvent.change(screen.getByLabelText('Long-life token'), { target: { value: 'z'.repeat(24) } });
    const [first, second] = screen.getAllByRole('listitem');
    fireEvent.click(within(first as HTMLElement).getByRole('button', { name: 'Refresh servers' }));
    await settleAnswers();
    const refreshButtons = screen.getAllByRole('button', { name: 'Refresh servers' });
    expect(refreshButtons.every((button) => (button as HTMLButtonElement).disabled)).toBe(true);
    expect(screen.getByRole('button', { name: 'Link and read servers' })).toBeDisabled();
    expect(within(first as HTMLElement).getByRole('button', { name: 'Remove token' })).toBeDisabled();
    const removeSecond = within(second as HTMLElement).getByRole('button', { name: 'Remove token' });
    expect(removeSecond).toBeEnabled();
    fireEvent.click(removeSecond);
    fireEvent.click(within(second as HTMLElement).getByRole('button', { name: 'Remove' }));
    await settleAnswers();
    // The removal is done, the read still runs.
    expect(screen.getAllByRole('button', { name: 'Refresh servers' }).every((button) => (button as HTMLButtonElement).disabled)).toBe(true);
    finishSync({ status: 200, body: { added: 0, updated: 2 } });
    await settleAnswers();
    expect(screen.getByRole('status')).toHaveTextContent('Refreshed: 0 new, 2 updated.');
    expect(screen.getAllByRole('button', { name: 'Refresh servers' }).every((button) => !(button as HTMLButtonElement).disabled)).toBe(true);
  });
});
