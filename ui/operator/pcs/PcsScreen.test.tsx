import { fireEvent, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { serviceBase, stubService, withOverride, type Answer, type AnswerOverride, type RecordedCall } from '../../core/testing/fake-service.ts';
import { renderInFrame } from '../../core/testing/screen-frame.tsx';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { settle } from '../../core/testing/settle.ts';
import { PcsScreen } from './PcsScreen.tsx';
import type { PcRecord } from './pc-rules.ts';

const noon = new Date('2026-03-02T12:00:00Z').getTime();

function pc(id: string, name: string, change: Partial<PcRecord> = {}): PcRecord {
  return {
    id,
    name,
    status: 'approved',
    connected: true,
    createdAt: new Date(noon - 86_400_000).toISOString(),
    lastSeen: new Date(noon - 5_000).toISOString(),
    bots: 3,
    queue: { launching: [], waiting: [] },
    metrics: { at: noon - 1_000, cpuPct: 36.6, freeRamMB: 7680 },
    ...change,
  };
}

const standard = (): PcRecord[] => [
  pc('pc_a', 'PC-ALPHA', { queue: { launching: ['b1', 'b2'], waiting: [] } }),
  pc('pc_b', 'PC-BRAVO', { connected: false, metrics: { at: noon - 61_000, cpuPct: 10, freeRamMB: 1024 } }),
  pc('pc_w', 'PC-HOTEL', { status: 'waiting', connected: false, bots: 0, lastSeen: null, metrics: null }),
];

beforeEach(() => vi.useFakeTimers({ now: noon }));

function renderScreen(list: () => PcRecord[] = standard, answer?: AnswerOverride): RecordedCall[] {
  const calls = stubService(serviceBase, withOverride(answer, (call) => (call.method === 'GET' ? { status: 200, body: list() } : { status: 204 })));
  renderInFrame(<PcsScreen />, { session: sessionFixture({ admin: true }) });
  return calls;
}

const rowOf = (name: string) => screen.getByText(name).closest('tr') as HTMLElement;
const changes = (calls: RecordedCall[]) => calls.filter((call) => call.method !== 'GET').map((call) => `${call.method} ${call.path} ${call.body ?? ''}`.trim());

describe('PCs', () => {
  it('reads connected of approved, waiting PCs, launch queue and load as of the list’s arrival', async () => {
    renderScreen();
    expect(screen.getByText('Loading…')).toBeTruthy();
    await settle();
    expect(screen.getByText('1 of 2 connected. 1 waiting for approval.')).toBeTruthy();
    const alpha = within(rowOf('PC-ALPHA'));
    expect(alpha.getByText('2 launching')).toBeTruthy();
    expect(alpha.getByText('37% CPU · 7.5 GB free')).toBeTruthy();
    const bravo = within(rowOf('PC-BRAVO'));
    expect(bravo.getByText('Nothing')).toBeTruthy();
    expect(bravo.getByText('Not connected')).toBeTruthy();
    // A sample 61 s old says nothing.
    expect(bravo.queryByText(/CPU/)).toBeNull();
    const waiting = within(screen.getByRole('region', { name: 'Waiting for approval' }));
    expect(waiting.getByText(/^Registered/).textContent).toMatch(/^Registered .+\. Only approve a PC you set up yourself\.$/);
    expect(waiting.queryByText(/last tried/)).toBeNull();
  });

  it.each([
    [{ launching: ['b1'], waiting: ['b2', 'b3'] }, '1 launching, 2 waiting'],
    [{ launching: [], waiting: ['b2'] }, '1 waiting'],
  ])('launch queue %j reads %s', async (queue, text) => {
    renderScreen(() => [pc('pc_a', 'PC-ALPHA', { queue })]);
    await settle();
    expect(within(rowOf('PC-ALPHA')).getByText(text)).toBeTruthy();
  });

  it('with only waiting PCs shows both the waiting section and “No PCs yet”', async () => {
    renderScreen(() => [pc('pc_w', 'PC-HOTEL', { status: 'waiting', lastSeen: new Date(noon - 60_000).toISOString() })]);
    await settle();
    expect(screen.getByRole('region', { name: 'Waiting for approval' })).toBeTruthy();
    expect(screen.getByText(/, last tried /)).toBeTruthy();
    expect(screen.getByText('No PCs yet')).toBeTruthy();
    expect(screen.getByText('0 of 0 connected. 1 waiting for approval.')).toBeTruthy();
  });

  it('turns down a waiting PC only after “Remove”; “Keep” sends nothing', async () => {
    const calls = renderScreen();
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Turn down' }));
    expect(screen.getByText('Remove it?')).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Keep' }));
    fireEvent.click(screen.getByRole('button', { name: 'Keep' }));
    expect(screen.getByRole('button', { name: 'Approve' })).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Turn down' }));
    fireEvent.click(screen.getByRole('button', { name: 'Turn down' }));
    fireEvent.click(screen.getByRole('button', { name: 'Remove' }));
    await settle();
    expect(changes(calls)).toEqual(['POST /admin/machines/pc_w/reject']);
  });

  it('keeps one question open on the whole screen', async () => {
    renderScreen();
    await settle();
    fireEvent.click(within(rowOf('PC-ALPHA')).getByRole('button', { name: 'Turn off…' }));
    fireEvent.click(within(rowOf('PC-BRAVO')).getByRole('button', { name: 'Turn off…' }));
    expect(within(rowOf('PC-ALPHA')).getByRole('button', { name: 'Turn off…' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Turn down' }));
    expect(within(rowOf('PC-BRAVO')).getByRole('button', { name: 'Turn off…' })).toBeTruthy();
    expect(screen.getByText('Remove it?')).toBeTruthy();
  });

  it('an action on one PC leaves another PC’s question and a rename being typed alone, also across the 10 s reload', async () => {
    const calls = renderScreen();
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Rename PC-BRAVO' }));
    fireEvent.change(screen.getByLabelText('Name of PC-BRAVO'), { target: { value: 'Rack 2' } });
    fireEvent.click(within(rowOf('PC-ALPHA')).getByRole('button', { name: 'Turn off…' }));
    fireEvent.click(screen.getByRole('button', { name: 'Approve' }));
    await settle();
    expect(changes(calls)).toEqual(['POST /admin/machines/pc_w/approve']);
    await settle(10_000);
    expect(calls.filter((call) => call.method === 'GET').length).toBeGreaterThanOrEqual(3);
    expect(screen.getByLabelText<HTMLInputElement>('Name of PC-BRAVO').value).toBe('Rack 2');
    expect(within(rowOf('PC-ALPHA')).getByRole('button', { name: 'Turn off' })).toBeTruthy();
  });

  it('renames with the trimmed name; a refusal keeps the form and what was typed', async () => {
    const calls = renderScreen(standard, (call) => (call.method === 'PATCH' ? { status: 409, body: { error: 'Another PC has this name. Pick another.' } } : undefined));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Rename PC-ALPHA' }));
    const field = screen.getByLabelText('Name of PC-ALPHA');
    fireEvent.change(field, { target: { value: '   ' } });
    expect(screen.getByRole('button', { name: 'Save name' })).toBeDisabled();
    fireEvent.change(field, { target: { value: '  PC-BRAVO ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save name' }));
    await settle();
    expect(changes(calls)).toEqual(['PATCH /admin/machines/pc_a {"name":"PC-BRAVO"}']);
    expect(screen.getByRole('alert').textContent).toContain('Another PC has this name. Pick another.');
    expect(screen.getByLabelText<HTMLInputElement>('Name of PC-ALPHA').value).toBe('  PC-BRAVO ');
  });

  it('marks only the PC being changed as busy', async () => {
    let release: (answer: Answer) => void = () => undefined;
    renderScreen(
      () => [...standard(), pc('pc_v', 'PC-INDIA', { status: 'waiting' })],
      (call) => (call.path === '/admin/machines/pc_w/approve' ? new Promise<Answer>((resolve) => (release = resolve)) : undefined),
    );
    await settle();
    const [hotel, india] = screen.getAllByRole('button', { name: 'Approve' });
    fireEvent.click(hotel as HTMLElement);
    await settle();
    expect(hotel).toBeDisabled();
    expect(india).toBeEnabled();
    release({ status: 204 });
    await settle();
  });

  it('turns a turned-off PC on, and shows a failed load while keeping the list', async () => {
    let fail = false;
    const calls = renderScreen(() => [pc('pc_a', 'PC-ALPHA', { status: 'disabled', connected: false })], (call) =>
      fail && call.method === 'GET' ? { status: 500, body: { error: 'The service ran into an error. Try again.' } } : undefined,
    );
    await settle();
    expect(within(rowOf('PC-ALPHA')).getByText('Off')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Turn on' }));
    await settle();
    expect(changes(calls)).toEqual(['POST /admin/machines/pc_a/approve']);
    fail = true;
    await settle(10_000);
    expect(screen.getByRole('alert').textContent).toContain('The service ran into an error. Try again.');
    expect(screen.getByText('PC-ALPHA')).toBeTruthy();
  });
});
