import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { serviceBase, stubService, withOverride, type AnswerOverride } from '../../core/testing/fake-service.ts';
import { serverRecord } from '../../core/testing/fleet-fixtures.ts';
import { liveFixture } from '../../core/testing/live-fixture.ts';
import { renderInFrame } from '../../core/testing/screen-frame.tsx';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { settleAnswers } from '../../core/testing/settle.ts';
import { API_KEY_CHANGED_ELSEWHERE } from './ApiKeyPanel.tsx';
import { ApiScreen } from './ApiScreen.tsx';
import type { ApiKey } from './api-rules.ts';

const servers = [serverRecord('s1', 'Island')];
const key = (id: string, fields: Partial<ApiKey> = {}): ApiKey => ({
  id, name: `Key ${id}`, prefix: 'fak_ab12', scopes: [], serverIds: null, ipAllow: null, disabled: false, lastUsedAt: null,
  lastUsedIp: null, createdBy: 'anna', createdAt: '2025-03-01T10:00:00Z', ...fields,
});

function renderScreen(keys: ApiKey[], override?: AnswerOverride, session = sessionFixture()) {
  const state = { keys };
  const calls = stubService(serviceBase, withOverride(override, (call) => {
    if (call.path === '/account/api-keys' && call.method === 'GET') return { status: 200, body: state.keys };
    if (call.method === 'GET') return { status: 200, body: [] };
    return { status: 204 };
  }));
  renderInFrame(<ApiScreen />, { session, live: liveFixture({ servers }) });
  return { calls, state };
}

describe('API screen', () => {
  it('a non-owner sees only the notice and sends nothing', () => {
    const { calls } = renderScreen([], undefined, sessionFixture({ owner: false, permissions: ['users.manage'] }));
    expect(screen.getByText('Only the account owner can manage the API')).toBeInTheDocument();
    expect(calls).toHaveLength(0);
  });

  it('with 10 keys New key is held back with the limit tooltip', async () => {
    renderScreen(Array.from({ length: 10 }, (_, i) => key(`k${i}`)));
    await settleAnswers();
    expect(screen.getByText(`10 of 10 keys. Your sites and bots call ${serviceBase}/v1 with one.`)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'New key' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'New key' })).toHaveAttribute('title', 'Up to 10 keys');
  });

  it('making a key: no scope needed, no server disables saving, the key once, then its own panel', async () => {
    const { calls, state } = renderScreen([], (call) => {
      if (call.method !== 'POST' || call.path !== '/account/api-keys') return undefined;
      state.keys = [key('k9', { name: 'Shop' })];
      return { status: 200, body: { key: { id: 'k9' }, token: 'fak_whole_key' } };
    });
    await settleAnswers();
    expect(screen.getByText('No keys yet')).toBeInTheDocument();
    fireEvent.click(screen.getAllByRole('button', { name: 'New key' })[1] as HTMLElement);
    fireEvent.change(screen.getByRole('textbox', { name: 'Name' }), { target: { value: ' Shop ' } });
    fireEvent.click(screen.getByRole('checkbox', { name: 'All servers' }));
    expect(screen.getByRole('button', { name: 'Make key' })).toBeDisabled();
    fireEvent.click(screen.getByRole('checkbox', { name: 'Island' }));
    fireEvent.change(screen.getByPlaceholderText('203.0.113.7'), { target: { value: ' , ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Make key' }));
    await settleAnswers();
    expect(calls.find((call) => call.method === 'POST')?.body).toBe(JSON.stringify({ name: 'Shop', scopes: [], serverIds: ['s1'], ipAllow: null }));
    expect(screen.getByText('fak_whole_key')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await settleAnswers();
    expect(screen.queryByText('fak_whole_key')).toBeNull();
    expect(screen.getByRole('heading', { name: 'Shop' })).toBeInTheDocument();
    expect(within(screen.getAllByRole('row')[1] as HTMLElement).getByText('Nothing yet')).toBeInTheDocument();
  });

  it("a key's save names its version; one changed elsewhere keeps the fields, flagged, and the next save is over it", async () => {
    const { calls, state } = renderScreen([key('k1', { name: 'Shop', version: 2 })], (call) => {
      if (call.method !== 'PATCH') return undefined;
      if (call.headers['if-match'] === '"2"') {
        state.keys = [key('k1', { name: 'Shop', ipAllow: ['203.0.113.7'], version: 3 })];
        return { status: 409, body: { error: 'Someone else changed this since you opened it.' } };
      }
      return { status: 200, body: {} };
    });
    await settleAnswers();
    fireEvent.click(screen.getByText('Shop'));
    fireEvent.change(screen.getByRole('textbox', { name: 'Name' }), { target: { value: 'Web shop' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
    await settleAnswers();
    expect(screen.getByText('Someone else changed this since you opened it.')).toBeInTheDocument();
    expect(screen.getByText(API_KEY_CHANGED_ELSEWHERE)).toBeInTheDocument();
    expect(screen.getByRole('textbox', { name: 'Name' })).toHaveValue('Web shop');
    fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
    await settleAnswers();
    expect(calls.filter((call) => call.method === 'PATCH').map((call) => call.headers['if-match'])).toEqual(['"2"', '"3"']);
  });
});
