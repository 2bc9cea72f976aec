import { fireEvent, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { serviceBase, stubService, withOverride, type AnswerOverride, type RecordedCall } from '../core/testing/fake-service.ts';
import { renderInFrame } from '../core/testing/screen-frame.tsx';
import { sessionFixture } from '../core/testing/session-fixture.ts';
import { settleAnswers } from '../core/testing/settle.ts';
import { PermissionsScreen } from './PermissionsScreen.tsx';
const hook = 'https://discord.com/api/webhooks/123/abc';

const signIns = [
  { id: '1', at: '2025-03-03T11:00:00Z', username: 'ben', deviceName: 'PC', deviceId: 'd1', newDevice: true, ip: '1.2.3.x', ok: true, reason: null },
  { id: '2', at: '2025-03-03T10:00:00Z', username: 'ben', deviceName: 'PC', deviceId: 'd1', newDevice: false, ip: null, ok: false, reason: 'wrong token' },
];

function serve(overrides?: AnswerOverride): RecordedCall[] {
  return stubService(serviceBase, withOverride(overrides, (call) => {
    if (call.path === '/account/users') return { status: 200, body: [] };
    if (call.path.startsWith('/account/sign-ins')) return { status: 200, body: signIns };
    if (call.path === '/account/sign-in-alerts' && call.method === 'GET') return { status: 200, body: { webhookUrl: null } };
    if (call.path === '/account/sign-in-alerts') return { status: 200, body: JSON.parse(call.body ?? '{}') as unknown };
    if (call.path.startsWith('/account/audit')) return { status: 200, body: [] };
    return { status: 404, body: { error: 'no' } };
  }));
}

describe('App Permissions history sections', () => {
  it('owner: loads sign-ins, then the alert, and the changes; counts new devices among all loaded', async () => {
    const calls = serve();
    renderInFrame(<PermissionsScreen />);
    await settleAnswers();
    expect(calls.map((call) => call.path).filter((path) => path !== '/account/users')).toEqual(['/account/sign-ins?limit=25', '/account/audit?limit=25', '/account/sign-in-alerts']);
    expect(screen.getByText(/New device \(1 so far\)\. The end/)).toBeInTheDocument();
    expect(screen.getByText(/; all of them are in Logs/)).toBeInTheDocument();
    expect(screen.getByText('No changes logged yet.')).toBeInTheDocument();
    fireEvent.click(screen.getByLabelText('Refused only'));
    expect(screen.getAllByRole('row')).toHaveLength(1 + 1 + 1);
    // The note still counts among all 25 loaded.
    expect(screen.getByText(/\(1 so far\)/)).toBeInTheDocument();
  });

  it('a user with users.manage who is not owner sees sign-ins only, without the alert or changes', async () => {
    const calls = serve();
    renderInFrame(<PermissionsScreen />, { session: sessionFixture({ owner: false, permissions: ['users.manage'] }) });
    await settleAnswers();
    expect(calls.map((call) => call.path).filter((path) => path !== '/account/users')).toEqual(['/account/sign-ins?limit=25']);
    expect(screen.queryByText('Changes')).toBeNull();
    expect(screen.queryByText(/all of them are in Logs/)).toBeNull();
  });

  it('without the right: only the empty state, nothing sent', async () => {
    const calls = serve();
    renderInFrame(<PermissionsScreen />, { session: sessionFixture({ owner: false, permissions: [] }) });
    await settleAnswers();
    expect(calls).toHaveLength(0);
    expect(screen.getByText("You can't manage users")).toBeInTheDocument();
  });

  it('a failed sign-in load shows its text and sends no alert request', async () => {
    const calls = serve((call) => (call.path.startsWith('/account/sign-ins') ? { status: 500, body: { error: 'Sign-ins are down.' } } : undefined));
    renderInFrame(<PermissionsScreen />);
    await settleAnswers();
    expect(screen.getByText('Sign-ins are down.')).toBeInTheDocument();
    expect(calls.some((call) => call.path === '/account/sign-in-alerts')).toBe(false);
  });

  it('alert: typing shows Save alert, emptying again hides it; a saved alert emptied offers Turn alert off; a failed save keeps the edit', async () => {
    let failSave = false;
    const calls = serve((call) => (call.method === 'PUT' && failSave ? { status: 400, body: { error: 'Discord said no.' } } : undefined));
    renderInFrame(<PermissionsScreen />);
    await settleAnswers();
    const field = screen.getByLabelText('Discord webhook URL');
    fireEvent.change(field, { target: { value: 'https://example.com/hook' } });
    expect(screen.getByRole('button', { name: 'Save alert' })).toBeDisabled();
    fireEvent.change(field, { target: { value: hook } });
    expect(screen.getByRole('button', { name: 'Save alert' })).toBeEnabled();
    expect(screen.getByRole('button', { name: 'Save alert' })).toBeInTheDocument();
    fireEvent.change(field, { target: { value: '  ' } });
    expect(screen.queryByRole('button', { name: 'Save alert' })).toBeNull();
    fireEvent.change(field, { target: { value: ` ${hook} ` } });
    fireEvent.click(screen.getByRole('button', { name: 'Save alert' }));
    await settleAnswers();
    expect(calls.at(-1)?.body).toBe(JSON.stringify({ webhookUrl: hook }));
    expect(screen.queryByRole('button', { name: 'Save alert' })).toBeNull();
    failSave = true;
    fireEvent.change(field, { target: { value: '' } });
    fireEvent.click(screen.getByRole('button', { name: 'Turn alert off' }));
    await settleAnswers();
    expect(screen.getByText('Discord said no.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Turn alert off' })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Undo' }));
    expect(screen.getByLabelText('Discord webhook URL')).toHaveValue(hook);
  });

  it('alert: a save names the version it was loaded at; refused as older, the newer alert loads and the typed one stays to save over it', async () => {
    const other = 'https://discord.com/api/webhooks/456/def';
    let stored: { webhookUrl: string | null; version: number } = { webhookUrl: null, version: 1 };
    const calls = serve((call) => {
      if (call.path !== '/account/sign-in-alerts') return undefined;
      if (call.method === 'GET') return { status: 200, body: stored };
      if (call.headers['if-match'] === '"1"') {
        stored = { webhookUrl: other, version: 2 };
        return { status: 409, body: { error: 'Someone else changed this since you opened it.' } };
      }
      return { status: 200, body: { webhookUrl: hook, version: 3 } };
    });
    renderInFrame(<PermissionsScreen />);
    await settleAnswers();
    fireEvent.change(screen.getByLabelText('Discord webhook URL'), { target: { value: hook } });
    fireEvent.click(screen.getByRole('button', { name: 'Save alert' }));
    await settleAnswers();
    expect(screen.getByText('Someone else changed this since you opened it.')).toBeInTheDocument();
    expect(screen.getByLabelText('Discord webhook URL')).toHaveValue(hook);
    // Undo would now show theirs; saving again names the newer version.
    fireEvent.click(screen.getByRole('button', { name: 'Save alert' }));
    await settleAnswers();
    const puts = calls.filter((call) => call.method === 'PUT');
    expect(puts.map((call) => call.headers['if-match'])).toEqual(['"1"', '"2"']);
    expect(screen.queryByRole('button', { name: 'Save alert' })).toBeNull();
    fireEvent.change(screen.getByLabelText('Discord webhook URL'), { target: { value: other } });
    fireEvent.click(screen.getByRole('button', { name: 'Undo' }));
    expect(screen.getByLabelText('Discord webhook URL')).toHaveValue(hook);
  });
});
