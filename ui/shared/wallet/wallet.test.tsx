import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { serviceBase, stubService, withOverride, type AnswerOverride, type RecordedCall } from '../../core/testing/fake-service.ts';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { withSession } from '../../core/testing/session-wrapper.tsx';
import { settleAnswers } from '../../core/testing/settle.ts';
import { LedgerList } from './LedgerList.tsx';
import { PlayerWallet, mayAdjust } from './PlayerWallet.tsx';
import { formatDuration, ledgerKindLabel, type LedgerEntry } from './wallet-format.ts';

const entry = (fields: Partial<LedgerEntry>): LedgerEntry => ({ id: '1', amount: 5, gamertag: 'Rex', reason: 'kit', detail: null, by: null, balance: 10, at: '2025-03-03T11:00:00Z', ...fields });
const wallet = (balance: number, rank: number | null, ledger: LedgerEntry[] = []) => ({ balance, rank, playtimeSec: 3600, playtimeWeekSec: 59, streak: 1, ledger });

describe('wallet numbers and rules', () => {
  it.each([
    [3600, '1h 0m'],
    [3599, '59m'],
    [59, '0m'],
    [45_300, '12h 35m'],
  ])('%i seconds read %s', (seconds, text) => {
    expect(formatDuration(seconds, 'en-US')).toBe(text);
  });

  it.each([
    ['give', 0, false],
    ['take', 0, false],
    ['set', 0, true],
    ['give', null, false],
    ['give', 5, true],
  ] as const)('%s %s may be sent: %s', (mode, amount, allowed) => {
    expect(mayAdjust(mode, amount, false)).toBe(allowed);
  });

  it('labels kinds; an unknown code reads as itself; +0 in green; no gamertag reads Unknown', () => {
    expect(ledgerKindLabel('pay_in')).toBe('Paid by a player');
    render(<LedgerList showPlayer entries={[entry({ amount: 0, gamertag: null, reason: 'lottery', detail: '<b>x</b>', by: 'anna' })]} />);
    expect(screen.getByText('+0')).toHaveClass('tone-text-ok');
    expect(screen.getByText('Unknown')).toBeInTheDocument();
    expect(screen.getByText(/lottery: <b>x<\/b> by anna/)).toBeInTheDocument();
  });
});

describe('PlayerWallet', () => {
  function serve(extra?: AnswerOverride): RecordedCall[] {
    let balance = 100;
    return stubService(serviceBase, withOverride(extra, (call) => {
      if (call.path === '/account/economy') return { status: 200, body: { settings: { currency: 'Gems', enabled: true } } };
      if (call.path.startsWith('/account/economy/wallet')) return { status: 200, body: wallet(balance, balance > 0 ? 4 : 0, [entry({ balance })]) };
      if (call.path === '/account/economy/adjust') {
        balance += 100;
        return { status: 204 };
      }
      return { status: 404, body: { error: 'no' } };
    }));
  }

  it('without an XUID: the note and no wallet request', async () => {
    const calls = serve();
    render(<PlayerWallet xuid={null} />, { wrapper: withSession() });
    await settleAnswers();
    expect(screen.getByText('Gems and playtime')).toBeInTheDocument();
    expect(calls.map((call) => call.path)).toEqual(['/account/economy']);
  });

  it('gives 100, then reads the wallet again and empties the form', async () => {
    const calls = serve();
    render(<PlayerWallet xuid="2535" />, { wrapper: withSession() });
    await settleAnswers();
    expect(screen.getByText('#4')).toBeInTheDocument();
    expect(screen.getByText('0m this week')).toBeInTheDocument();
    const give = screen.getByRole('button', { name: 'Give' });
    expect(give).toBeDisabled();
    fireEvent.change(screen.getByLabelText('Gems amount'), { target: { value: '100' } });
    fireEvent.change(screen.getByLabelText('Why'), { target: { value: '  prize ' } });
    fireEvent.click(give);
    await settleAnswers();
    expect(calls.find((call) => call.method === 'POST')?.body).toBe(JSON.stringify({ xuid: '2535', mode: 'give', amount: 100, note: 'prize' }));
    expect(document.querySelector('.wallet-value')).toHaveTextContent('200');
    expect(screen.getByLabelText('Gems amount')).toHaveValue('');
    expect(screen.getByRole('link', { name: 'See all' })).toHaveAttribute('href', expect.stringContaining('types=points&player=x%3A2535'));
  });

  it('a refused change shows its text and keeps the amount; a user who may not change sees no form', async () => {
    serve((call) => (call.method === 'POST' ? { status: 400, body: { error: 'They only have 100.' } } : undefined));
    const { unmount } = render(<PlayerWallet xuid="2535" />, { wrapper: withSession() });
    await settleAnswers();
    fireEvent.click(screen.getByRole('radio', { name: 'Take' }));
    fireEvent.change(screen.getByLabelText('Gems amount'), { target: { value: '500' } });
    fireEvent.click(screen.getByRole('button', { name: 'Take' }));
    await settleAnswers();
    expect(screen.getByRole('alert')).toHaveTextContent('They only have 100.');
    expect(screen.getByLabelText('Gems amount')).toHaveValue('500');
    unmount();
    render(<PlayerWallet xuid="2535" />, { wrapper: withSession(sessionFixture({ owner: false, permissions: ['economy.edit'], serverIds: ['s1'] })) });
    await settleAnswers();
    expect(screen.queryByRole('radiogroup', { name: 'Change' })).toBeNull();
  });
});
