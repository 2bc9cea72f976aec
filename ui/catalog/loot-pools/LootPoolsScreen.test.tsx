import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Session } from '../../core/session-record.ts';
import { stubService, type Answer, type RecordedCall } from '../../core/testing/fake-service.ts';
import { sessionFixture } from '../../core/testing/session-fixture.ts';
import { withSession } from '../../core/testing/session-wrapper.tsx';
import type { Catalog } from '../../shared/catalog/catalog-types.ts';
import { realCatalog } from '../../shared/catalog/testing/real-catalog.ts';
import { LootPoolsScreen } from './LootPoolsScreen.tsx';
import { chanceText, poolBody } from './pool-form.ts';

const base = 'http://127.0.0.1:8080';
const ingot = '/Game/PrimalEarth/CoreBlueprints/Resources/PrimalItemResource_MetalIngot.PrimalItemResource_MetalIngot';
const item = { blueprint: ingot, qty: 10, quality: 0, bp: false, stack: null };
const feed = {
  hunts: [{ id: 'h1', name: 'Weekend', poolId: 'p1' }],
  giveaways: [{ id: 'g1', name: 'Friday', poolId: 'p1' }],
  pools: [
    { id: 'p1', name: 'Metal', entries: [{ name: 'A', weight: 1, items: [item] }, { name: 'B', weight: 1, items: [item] }, { name: 'C', weight: 2, items: [item] }] },
    { id: 'p2', name: 'Spare', entries: [] },
  ],
  runs: [],
  servers: [{ id: 's1', name: 'Island' }],
};

let catalog: Promise<Catalog>;
beforeEach(() => {
  catalog ??= realCatalog();
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function renderScreen(answer: (call: RecordedCall) => Answer | Promise<Answer> | undefined = () => undefined, session: Session = sessionFixture({ owner: true })): RecordedCall[] {
  const calls = stubService(base, (call) => {
    const scripted = answer(call);
    if (scripted) return scripted;
    if (call.method === 'GET') return { status: 200, body: feed };
    if (call.method === 'DELETE') return { status: 204 };
    return { status: 200, body: { id: 'p9', ...(JSON.parse(call.body ?? '{}') as object) } };
  });
  const Session = withSession(session);
  render(
    <Session>
      <LootPoolsScreen catalogLoader={() => catalog} />
    </Session>,
  );
  return calls;
}

async function settle(): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}
const openPool = (name: string) => fireEvent.click(within(screen.getByRole('group', { name: 'Loot pools' })).getByText(name));

describe('chance each pick', () => {
  it.each([
    [[1, 1, 2], ['25% each pick', '25% each pick', '50% each pick']],
    [[1, 1, 1], ['33% each pick', '33% each pick', '33% each pick']],
  ])('weights %j read %j', (weights, expected) => {
    const entries = weights.map((weight) => ({ weight }));
    expect(weights.map((weight) => chanceText(weight, entries))).toEqual(expected);
  });

  it('blanks around the name alone are no change', () => {
    expect(poolBody({ name: 'Metal ', entries: [] })).toEqual(poolBody({ name: 'Metal', entries: [] }));
  });
});

describe('Loot pools', () => {
  it('lists pools with their entry counts, says who uses one and asks before deleting it', async () => {
    const calls = renderScreen();
    await settle();
    expect(screen.getByText('3 entries')).toBeTruthy();
    expect(screen.getByText('0 entries')).toBeTruthy();
    openPool('Metal');
    expect(screen.getByText('Used by Weekend, Friday.')).toBeTruthy();
    expect(screen.getAllByText('25% each pick')).toHaveLength(2);
    fireEvent.click(screen.getByRole('button', { name: 'Delete pool' }));
    expect(screen.getByText('Delete Metal? What uses it will give nothing until you pick another.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await settle();
    expect(calls.some((call) => call.method === 'DELETE' && call.path === '/account/loot-pools/p1')).toBe(true);
    expect(screen.getByText('Pick a pool')).toBeTruthy();
  });

  it('"Add item" makes an entry of the picked item; "Add package" warns and blocks saving until it has an item', async () => {
    const calls = renderScreen();
    await act(async () => {
      await catalog;
    });
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'New pool' }));
    fireEvent.change(screen.getByPlaceholderText('Starter loot'), { target: { value: ' Starter ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add item' }));
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: 'metal ingot' } });
    await settle();
    fireEvent.click(screen.getAllByRole('button', { name: /Metal Ingot/ }).find((cell) => cell.hasAttribute('data-picker-cell')) as HTMLElement);
    expect(screen.getByLabelText<HTMLInputElement>('Entry name').value).toBe('Metal Ingot');
    expect(screen.getByText('100% each pick')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Add package' }));
    expect(screen.getByText('Add at least one item to this package.')).toBeTruthy();
    const create = screen.getByRole<HTMLButtonElement>('button', { name: 'Create pool' });
    expect(create.disabled).toBe(true);
    // Removing the package closes the picker that opened under it.
    fireEvent.click(screen.getAllByRole('button', { name: 'Remove entry' })[1] as HTMLElement);
    expect(screen.queryByRole('searchbox')).toBeNull();
    fireEvent.click(create);
    await settle();
    const sent = JSON.parse(calls.find((call) => call.method === 'POST')?.body ?? '{}') as { name: string; entries: unknown[] };
    expect(sent).toEqual({ name: 'Starter', entries: [{ name: 'Metal Ingot', weight: 1, items: [{ blueprint: ingot, qty: 1, quality: 0, bp: false, stack: null }] }] });
    expect(screen.queryByRole('button', { name: 'Cancel' })).toBeNull();
  });

  it('a delete on its way holds the footer without claiming to save', async () => {
    let answerDelete: (answer: Answer) => void = () => undefined;
    renderScreen((call) => (call.method === 'DELETE' ? new Promise<Answer>((resolve) => (answerDelete = resolve)) : undefined));
    await settle();
    openPool('Spare');
    fireEvent.change(screen.getByPlaceholderText('Starter loot'), { target: { value: 'Spares' } });
    fireEvent.click(screen.getByRole('button', { name: 'Delete pool' }));
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await settle();
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Save changes' }).disabled).toBe(true);
    expect(screen.queryByText('Saving…')).toBeNull();
    answerDelete({ status: 204 });
    await settle();
    expect(screen.getByText('Pick a pool')).toBeTruthy();
  });

  it('a refused save keeps the pool as typed and shows the service text', async () => {
    renderScreen((call) => (call.method === 'PATCH' ? { status: 400, body: { error: 'Give it a name.' } } : undefined));
    await settle();
    openPool('Metal');
    fireEvent.change(screen.getByPlaceholderText('Starter loot'), { target: { value: 'Metals' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
    await settle();
    expect(screen.getByText('Give it a name.')).toBeTruthy();
    expect(screen.getByPlaceholderText<HTMLInputElement>('Starter loot').value).toBe('Metals');
  });

  it('a user limited to some servers sees the pools read-only with the scope note', async () => {
    renderScreen(undefined, sessionFixture({ owner: false, permissions: ['events.edit'], serverIds: ['s1'] }));
    await settle();
    expect(screen.getByText('Events are set up for the whole account, so only users with every server can change them.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'New pool' })).toBeNull();
    openPool('Metal');
    expect(screen.getByPlaceholderText<HTMLInputElement>('Starter loot').disabled).toBe(true);
    expect(screen.queryByRole('button', { name: 'Add item' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Delete pool' })).toBeNull();
  });
});
