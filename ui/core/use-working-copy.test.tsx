import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SaveBar } from './blocks/SaveBar.tsx';
import { currentAddress, navigate } from './hash-router.ts';
import { serviceBaseUrl } from './service-address.ts';
import { stubService, type Answer } from './testing/fake-service.ts';
import { withSession } from './testing/session-wrapper.tsx';
import { useWorkingCopy, type WorkingCopyOptions } from './use-working-copy.ts';

interface Settings {
  currency: string;
  rate: number;
}

const trimmed = (copy: Settings): Settings => ({ ...copy, currency: copy.currency.trim() });
const options: WorkingCopyOptions<Settings> = { path: '/account/economy', normalise: trimmed };

function renderCopy(first: Settings | undefined) {
  return renderHook(({ loaded }: { loaded: Settings | undefined }) => useWorkingCopy(loaded, options), {
    initialProps: { loaded: first },
    wrapper: withSession(),
  });
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('useWorkingCopy', () => {
  it('is dirty by value: an edit undone by hand, or one that normalising removes, is not dirty', () => {
    const { result } = renderCopy({ currency: 'Gems', rate: 1 });
    act(() => result.current.edit((copy) => ({ ...copy, rate: 2 })));
    expect(result.current.dirty).toBe(true);
    act(() => result.current.edit((copy) => ({ ...copy, rate: 1, currency: ' Gems ' })));
    expect(result.current.dirty).toBe(false);
  });

  it('a clean copy follows a newer saved value; a dirty one is kept and flagged until it is reverted', () => {
    const { result, rerender } = renderCopy({ currency: 'Gems', rate: 1 });
    rerender({ loaded: { currency: 'Gems', rate: 5 } });
    expect(result.current).toMatchObject({ copy: { rate: 5 }, dirty: false, changedElsewhere: false });

    act(() => result.current.edit((copy) => ({ ...copy, currency: 'Gold' })));
    rerender({ loaded: { currency: 'Gems', rate: 9 } });
    expect(result.current).toMatchObject({ copy: { currency: 'Gold', rate: 5 }, dirty: true, changedElsewhere: true });
    // A poll bringing the same record again changes nothing.
    rerender({ loaded: { currency: 'Gems', rate: 9 } });
    expect(result.current.copy).toEqual({ currency: 'Gold', rate: 5 });

    act(() => result.current.revert());
    expect(result.current).toMatchObject({ copy: { currency: 'Gems', rate: 9 }, dirty: false, changedElsewhere: false });
  });

  it('a failed save keeps every edit and says why; a later save sends the normalised copy and takes the answer', async () => {
    const answers: Answer[] = [{ status: 400, body: { error: 'Pick a shorter name.' } }, { status: 200, body: { currency: 'Gold', rate: 1 } }];
    const calls = stubService(serviceBaseUrl, () => answers.shift() ?? { status: 500 });
    const onSaved = vi.fn();
    const { result } = renderHook(() => useWorkingCopy({ currency: 'Gems', rate: 1 }, { ...options, onSaved }), { wrapper: withSession() });
    act(() => result.current.edit((copy) => ({ ...copy, currency: ' Gold ' })));

    await act(async () => result.current.save());
    expect(result.current).toMatchObject({ error: 'Pick a shorter name.', dirty: true, saving: false, copy: { currency: ' Gold ' } });
    expect(onSaved).not.toHaveBeenCalled();

    await act(async () => result.current.save());
    expect(calls[1]).toMatchObject({ method: 'PUT', path: '/account/economy', body: '{"currency":"Gold","rate":1}' });
    expect(result.current).toMatchObject({ error: null, dirty: false, saved: { currency: 'Gold', rate: 1 } });
    expect(onSaved).toHaveBeenCalledWith({ currency: 'Gold', rate: 1 });
  });
});

describe('useWorkingCopy with versioned records', () => {
  interface Versioned extends Settings {
    version: number;
  }

  /** A service holding one record that refuses a change made from an older version, as a second session's save. */
  function versionedService(stored: { value: Versioned }) {
    return stubService(serviceBaseUrl, (call): Answer => {
      if (call.method === 'GET') return { status: 200, body: stored.value };
      const named = /^"(\d+)"$/.exec(call.headers['if-match'] ?? '');
      if (named && Number(named[1]) !== stored.value.version) return { status: 409, body: { error: 'Someone saved this after you opened it.' } };
      const sent = JSON.parse(call.body ?? '{}') as Versioned;
      stored.value = { ...sent, version: stored.value.version + 1 };
      return { status: 200, body: stored.value };
    });
  }

  function renderVersioned(stored: { value: Versioned }) {
    const reload = vi.fn();
    const view = renderHook(({ loaded }: { loaded: Versioned }) => useWorkingCopy(loaded, { path: '/account/economy', reload }), {
      initialProps: { loaded: stored.value },
      wrapper: withSession(),
    });
    return { ...view, reload };
  }

  it('sends the version it was loaded from; a save refused as stale keeps every edit, reloads, and is flagged', async () => {
    const stored = { value: { currency: 'Gems', rate: 1, version: 4 } };
    const calls = versionedService(stored);
    const { result, rerender, reload } = renderVersioned(stored);
    // Another session saves first.
    stored.value = { currency: 'Gems', rate: 7, version: 5 };

    act(() => result.current.edit((copy) => ({ ...copy, currency: 'Gold' })));
    await act(async () => result.current.save());
    expect(calls[0]?.headers['if-match']).toBe('"4"');
    expect(result.current).toMatchObject({ error: 'Someone saved this after you opened it.', dirty: true, copy: { currency: 'Gold', rate: 1 } });
    expect(reload).toHaveBeenCalledOnce();

    // The reload brings theirs: the edits stay, flagged; the copy is not dirty merely by its older version.
    rerender({ loaded: stored.value });
    expect(result.current).toMatchObject({ changedElsewhere: true, dirty: true, copy: { currency: 'Gold' }, saved: { rate: 7, version: 5 } });

    // Saving again is a choice made knowing of theirs: it names the newer version, in the header and the body.
    await act(async () => result.current.save());
    expect(calls[1]?.headers['if-match']).toBe('"5"');
    expect(JSON.parse(calls[1]?.body ?? '{}')).toMatchObject({ currency: 'Gold', version: 5 });
    expect(result.current).toMatchObject({ error: null, dirty: false, changedElsewhere: false, saved: { currency: 'Gold', version: 6 } });
  });

  it('another refusal with the same status (a clash, not a newer version) leaves the copy unflagged', async () => {
    const stored = { value: { currency: 'Gems', rate: 1, version: 4 } };
    stubService(serviceBaseUrl, () => ({ status: 409, body: { error: 'That name is taken.' } }));
    const { result, rerender, reload } = renderVersioned(stored);
    act(() => result.current.edit((copy) => ({ ...copy, currency: 'Gold' })));
    await act(async () => result.current.save());
    expect(reload).toHaveBeenCalledOnce();
    rerender({ loaded: { ...stored.value } });
    expect(result.current).toMatchObject({ error: 'That name is taken.', changedElsewhere: false, copy: { currency: 'Gold' } });
  });

  it('a screen whose normalising rebuilds the record without its version still loads clean and sends the version', async () => {
    const rebuilt = (copy: Settings): Settings => ({ currency: copy.currency.trim(), rate: copy.rate });
    const calls = stubService(serviceBaseUrl, () => ({ status: 200, body: { currency: 'Gold', rate: 1, version: 3 } }));
    const { result } = renderHook(() => useWorkingCopy<Settings>({ currency: 'Gems', rate: 1, version: 2 } as Settings, { ...options, normalise: rebuilt }), {
      wrapper: withSession(),
    });
    expect(result.current.dirty).toBe(false);
    act(() => result.current.edit((copy) => ({ ...copy, currency: 'Gold' })));
    await act(async () => result.current.save());
    expect(JSON.parse(calls[0]?.body ?? '{}')).toMatchObject({ currency: 'Gold', version: 2 });
  });

  it('a record without a version is sent as before, with no version named', async () => {
    const calls = stubService(serviceBaseUrl, () => ({ status: 200, body: { currency: 'Gold', rate: 1 } }));
    const { result } = renderHook(() => useWorkingCopy<Settings>({ currency: 'Gems', rate: 1 }, options), { wrapper: withSession() });
    act(() => result.current.edit((copy) => ({ ...copy, currency: 'Gold' })));
    await act(async () => result.current.save());
    expect(calls[0]?.headers['if-match']).toBeUndefined();
  });
});

function EconomyForm({ loaded }: { loaded: Settings }) {
  const form = useWorkingCopy(loaded, options);
  return (
    <>
      <input aria-label="Currency" value={form.copy?.currency ?? ''} onChange={(event) => form.edit((copy) => ({ ...copy, currency: event.target.value }))} />
      <SaveBar form={form} invalid={form.copy?.currency.trim() === ''} />
    </>
  );
}

function Screen() {
  const [loaded] = useState<Settings>({ currency: 'Gems', rate: 1 });
  return <EconomyForm loaded={loaded} />;
}

describe('SaveBar', () => {
  beforeEach(() => navigate('/economy', { force: true }));

  it('shows only while dirty; Undo changes puts the saved value back; an invalid copy cannot be saved', () => {
    render(<Screen />, { wrapper: withSession() });
    expect(screen.queryByRole('button', { name: 'Save changes' })).toBeNull();
    fireEvent.change(screen.getByLabelText('Currency'), { target: { value: '  ' } });
    expect(screen.getByRole('button', { name: 'Save changes' })).toHaveProperty('disabled', true);
    fireEvent.click(screen.getByRole('button', { name: 'Undo changes' }));
    expect(screen.getByLabelText('Currency')).toHaveProperty('value', 'Gems');
    expect(screen.queryByRole('button', { name: 'Save changes' })).toBeNull();
  });

  it('a refused save: Save, Undo, then the reason in one row; Undo keeps the bar and the reason until the next save', async () => {
    const answers: Answer[] = [{ status: 400, body: { error: 'Gold is taken.' } }, { status: 200, body: { currency: 'Gems', rate: 1 } }];
    stubService(serviceBaseUrl, () => answers.shift() ?? { status: 500 });
    render(<Screen />, { wrapper: withSession() });
    fireEvent.change(screen.getByLabelText('Currency'), { target: { value: 'Gold' } });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save changes' })));
    const bar = screen.getByRole('region', { name: 'Unsaved changes' });
    const shown = [...bar.querySelectorAll('button, [role="alert"]')].map((element) => element.textContent);
    expect(shown).toEqual(['Save changes', 'Undo changes', 'Gold is taken.']);

    fireEvent.click(screen.getByRole('button', { name: 'Undo changes' }));
    expect(screen.getByLabelText('Currency')).toHaveProperty('value', 'Gems');
    expect(screen.getByRole('alert').textContent).toBe('Gold is taken.');
    expect(screen.queryByRole('button', { name: 'Undo changes' })).toBeNull();

    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save changes' })));
    expect(screen.queryByRole('region', { name: 'Unsaved changes' })).toBeNull();
  });

  it('leaving with unsaved changes asks first: "Keep editing" stays, "Leave" goes where the user wanted', () => {
    render(<Screen />, { wrapper: withSession() });
    fireEvent.change(screen.getByLabelText('Currency'), { target: { value: 'Gold' } });
    act(() => navigate('/kits'));
    expect(currentAddress()).toBe('/economy');
    expect(screen.getByText('Leave without saving your changes?')).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Keep editing' }));

    fireEvent.click(screen.getByRole('button', { name: 'Keep editing' }));
    expect(currentAddress()).toBe('/economy');
    expect(screen.getByLabelText('Currency')).toHaveProperty('value', 'Gold');

    act(() => navigate('/kits'));
    fireEvent.click(screen.getByRole('button', { name: 'Leave' }));
    expect(currentAddress()).toBe('/kits');
  });

  it('the back button with unsaved changes is turned back until the user says "Leave"', () => {
    render(<Screen />, { wrapper: withSession() });
    fireEvent.change(screen.getByLabelText('Currency'), { target: { value: 'Gold' } });
    act(() => {
      window.history.pushState(null, '', '#/kits');
      window.dispatchEvent(new PopStateEvent('popstate'));
    });
    expect(currentAddress()).toBe('/economy');
    fireEvent.click(screen.getByRole('button', { name: 'Leave' }));
    expect(currentAddress()).toBe('/kits');
  });

  it('a clean form lets the user leave without asking', () => {
    render(<Screen />, { wrapper: withSession() });
    act(() => navigate('/kits'));
    expect(currentAddress()).toBe('/kits');
  });
});
