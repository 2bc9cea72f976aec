import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { serviceBaseUrl } from '../../core/service-address.ts';
import { stubService, type Answer, type RecordedCall } from '../../core/testing/fake-service.ts';
import { settle } from '../../core/testing/settle.ts';
import { withSession } from '../../core/testing/session-wrapper.tsx';
import { useServiceAction, type ServiceActions } from '../../core/use-service-action.ts';
import { useOpenRecord } from './use-open-record.ts';
import { useRunNow } from './use-run-now.ts';

interface Thing {
  id: string;
  name: string;
}
type Draft = Omit<Thing, 'id'>;

/** Every call waits until the test answers it, so the user can act while it is on its way. */
function heldService() {
  const waiting = new Map<string, (answer: Answer) => void>();
  const calls = stubService(serviceBaseUrl, (call: RecordedCall) => new Promise<Answer>((resolve) => waiting.set(`${call.method} ${call.path}`, resolve)));
  return {
    calls,
    async answer(call: string, answer: Answer): Promise<void> {
      waiting.get(call)?.(answer);
      await settle();
    },
  };
}

/** The open-record options of a thing list at /things. */
const thingOptions = (actions: ServiceActions) => ({
  actions,
  collectionPath: '/things',
  recordPath: (id: string) => `/things/${id}`,
  newDraft: () => ({ name: '' }),
  draftOf: ({ name }: Thing) => ({ name }),
  bodyOf: (draft: Draft) => ({ name: draft.name.trim() }),
  beforeSend: () => undefined,
});

function renderEditing() {
  return renderHook(
    () => {
      const actions = useServiceAction();
      const editing = useOpenRecord<Thing, Draft>(thingOptions(actions));
      const runNow = useRunNow(editing.open, { actions, runPath: (id) => `/things/${id}/run`, beforeSend: () => undefined, onRefused: () => undefined });
      return { editing, runNow };
    },
    { wrapper: withSession() },
  );
}

const a: Thing = { id: 'a', name: 'Alpha' };
const b: Thing = { id: 'b', name: 'Beta' };

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('the open record of a list-beside-editor screen', () => {
  it('a created record takes its id from the answer; what was typed while the save was on its way stays unsaved', async () => {
    const service = heldService();
    const { result } = renderEditing();
    act(() => result.current.editing.show(null));
    act(() => result.current.editing.edit({ name: 'Gamma ' }));
    act(() => result.current.editing.save());
    await settle();
    expect(service.calls.map((call) => `${call.method} ${call.path} ${call.body}`)).toEqual(['POST /things {"name":"Gamma"}']);
    act(() => result.current.editing.edit({ name: 'Gamma 2' }));
    await service.answer('POST /things', { status: 200, body: { id: 'c', name: 'Gamma' } });
    expect(result.current.editing.open).toMatchObject({ id: 'c', draft: { name: 'Gamma 2' } });
    expect(result.current.editing.changed).toBe(true);
    act(() => result.current.editing.edit({ name: 'Gamma' }));
    expect(result.current.editing.changed).toBe(false);
  });

  it.each([
    ['save', 'PATCH /things/a'],
    ['delete', 'DELETE /things/a'],
    ['run', 'POST /things/a/run'],
  ])('a %s answered after another record was opened leaves that one as it is', async (what, call) => {
    const service = heldService();
    const { result } = renderEditing();
    act(() => result.current.editing.show(a));
    act(() => result.current.editing.edit({ name: 'Alpha 2' }));
    act(() => {
      if (what === 'save') result.current.editing.save();
      if (what === 'delete') void result.current.editing.remove();
      if (what === 'run') result.current.runNow.run('Sent.');
    });
    await settle();
    act(() => result.current.editing.toggle(b));
    await service.answer(call, what === 'save' ? { status: 200, body: { id: 'a', name: 'Alpha 2' } } : { status: 204 });
    expect(result.current.editing.open).toMatchObject({ id: 'b', draft: { name: 'Beta' } });
    expect(result.current.editing.changed).toBe(false);
    expect(result.current.runNow.status).toBeNull();
  });

  it('the run line shows for the record it was sent for, until that record is opened afresh', async () => {
    const service = heldService();
    const { result } = renderEditing();
    act(() => result.current.editing.show(a));
    act(() => result.current.runNow.run('Sent.'));
    await settle();
    await service.answer('POST /things/a/run', { status: 204 });
    expect(result.current.runNow.status).toBe('Sent.');
    act(() => result.current.editing.toggle(a));
    act(() => result.current.editing.toggle(a));
    expect(result.current.runNow.status).toBeNull();
  });
});

describe('the open record and versions saved elsewhere', () => {
  interface Versioned extends Thing {
    version: number;
  }

  function renderVersioned(first: readonly Versioned[]) {
    const reload = vi.fn();
    const view = renderHook(
      ({ records }: { records: readonly Versioned[] }) => {
        return useOpenRecord<Versioned, Draft>({ ...thingOptions(useServiceAction()), records, reload });
      },
      { initialProps: { records: first }, wrapper: withSession() },
    );
    return { ...view, reload };
  }

  it('a save names its version; refused as stale, the draft stays and the newer record is flagged until shown', async () => {
    const calls = stubService(serviceBaseUrl, () => ({ status: 409, body: { error: 'Changed elsewhere.' } }));
    const mine: Versioned = { id: 'a', name: 'Alpha', version: 3 };
    const { result, rerender, reload } = renderVersioned([mine]);
    act(() => result.current.show(mine));
    act(() => result.current.edit({ name: 'Mine' }));
    act(() => result.current.save());
    await settle();
    expect(calls[0]?.headers['if-match']).toBe('"3"');
    expect(reload).toHaveBeenCalledOnce();

    rerender({ records: [{ id: 'a', name: 'Theirs', version: 4 }] });
    expect(result.current.open).toMatchObject({ draft: { name: 'Mine' }, version: 4, changedElsewhere: true });
    expect(result.current.changed).toBe(true);

    act(() => result.current.discard());
    expect(result.current.open).toMatchObject({ draft: { name: 'Theirs' }, changedElsewhere: false });
    expect(result.current.changed).toBe(false);
  });

  it('a draft without changes follows a newer version; an older or equal one changes nothing', () => {
    stubService(serviceBaseUrl, () => ({ status: 500 }));
    const first: Versioned = { id: 'a', name: 'Alpha', version: 3 };
    const { result, rerender } = renderVersioned([first]);
    act(() => result.current.show(first));
    rerender({ records: [{ id: 'a', name: 'Older', version: 2 }] });
    expect(result.current.open).toMatchObject({ draft: { name: 'Alpha' }, version: 3 });
    rerender({ records: [{ id: 'a', name: 'Newer', version: 5 }] });
    expect(result.current.open).toMatchObject({ draft: { name: 'Newer' }, version: 5, changedElsewhere: false });
  });
});
