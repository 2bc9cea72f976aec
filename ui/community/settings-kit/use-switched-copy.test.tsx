import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { serviceBaseUrl } from '../../core/service-address.ts';
import { stubService, type Answer, type RecordedCall } from '../../core/testing/fake-service.ts';
import { settle } from '../../core/testing/settle.ts';
import { withSession } from '../../core/testing/session-wrapper.tsx';
import { useSwitchedCopy } from './use-switched-copy.ts';

interface Settings {
  enabled: boolean;
  name: string;
}

const path = '/account/things';
const normalise = (copy: Settings, storedEnabled: boolean): Settings => ({ ...copy, enabled: storedEnabled, name: copy.name.trim() });

function renderCopy(answer: (call: RecordedCall) => Answer, first: Settings) {
  const calls = stubService(serviceBaseUrl, answer);
  const view = renderHook(({ loaded }: { loaded: Settings | undefined }) => useSwitchedCopy(loaded, path, normalise), {
    wrapper: withSession(),
    initialProps: { loaded: first },
  });
  return { calls, view };
}

const rename = (result: { current: ReturnType<typeof useSwitchedCopy<Settings>> }, name: string) => act(() => result.current.bar.edit((c) => ({ ...c, name })));

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('a settings record with an on switch', () => {
  it('a refused switch leaves the record off and shows the text in the SaveBar until the next save', async () => {
    let refuse = true;
    const { calls, view } = renderCopy(
      (call) => (refuse ? { status: 409, body: { error: 'Link a server first.' } } : { status: 200, body: JSON.parse(call.body ?? '{}') as unknown }),
      { enabled: false, name: 'A' },
    );
    act(() => view.result.current.setEnabled(true));
    expect(view.result.current.switching).toBe(true);
    expect(view.result.current.bar.saving).toBe(true);
    await settle();
    expect(view.result.current.storedEnabled).toBe(false);
    expect(view.result.current.bar.error).toBe('Link a server first.');
    refuse = false;
    rename(view.result, ' B ');
    await act(() => view.result.current.bar.save());
    expect(view.result.current.bar.error).toBeNull();
    expect(calls.map((call) => JSON.parse(call.body ?? '{}') as unknown)).toEqual([{ enabled: true }, { enabled: false, name: 'B' }]);
  });

  it("the switch's own answer never flags an edited copy; a newer record loaded later does", async () => {
    const { view } = renderCopy((call) => ({ status: 200, body: { enabled: true, name: 'A', ...(JSON.parse(call.body ?? '{}') as object) } }), { enabled: false, name: 'A' });
    rename(view.result, 'Mine');
    act(() => view.result.current.setEnabled(true));
    await settle();
    expect(view.result.current.storedEnabled).toBe(true);
    expect(view.result.current.bar.copy?.name).toBe('Mine');
    expect(view.result.current.bar.changedElsewhere).toBe(false);
    // Someone else's save, brought by the next load, replaces the switch's answer.
    view.rerender({ loaded: { enabled: false, name: 'Theirs' } });
    expect(view.result.current.storedEnabled).toBe(false);
    expect(view.result.current.bar.copy?.name).toBe('Mine');
    expect(view.result.current.bar.changedElsewhere).toBe(true);
  });
});
