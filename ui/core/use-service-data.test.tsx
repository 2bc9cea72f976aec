import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { request } from './request.ts';
import { serviceBaseUrl } from './service-address.ts';
import { servicePath, withQuery } from './service-path.ts';
import { stubService, type Answer, type RecordedCall } from './testing/fake-service.ts';
import { sessionFixture } from './testing/session-fixture.ts';
import { withSession } from './testing/session-wrapper.tsx';
import { useServiceData, type LoadOptions } from './use-service-data.ts';

/** A service whose answers the test hands out one by one, in any order. */
function heldService() {
  const waiting: { call: RecordedCall; answer(answer: Answer): void }[] = [];
  const calls = stubService(serviceBaseUrl, (call) => new Promise<Answer>((resolve) => waiting.push({ call, answer: resolve })));
  return {
    calls,
    /** Answers the call to `path` that came in `nth` (0 = the first still waiting for that path). */
    async answer(path: string, answer: Answer, nth = 0): Promise<void> {
      const index = waiting.map((each, i) => (each.call.path === path ? i : -1)).filter((i) => i >= 0)[nth];
      if (index === undefined) throw new Error(`no call to ${path} is waiting`);
      const [held] = waiting.splice(index, 1);
      await act(async () => {
        held?.answer(answer);
        await vi.advanceTimersByTimeAsync(0);
      });
    },
  };
}

function renderData(path: string | null, options?: LoadOptions) {
  return renderHook(({ at }: { at: string | null }) => useServiceData<{ name: string }>(at, options), {
    initialProps: { at: path },
    wrapper: withSession(),
  });
}

let hidden = false;
beforeEach(() => {
  vi.useFakeTimers();
  hidden = false;
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('useServiceData', () => {
  it('shows only the newest key: the earlier request is aborted and its late answer dropped', async () => {
    const service = heldService();
    const { result, rerender } = renderData('/account/kits?q=a');
    rerender({ at: '/account/kits?q=ab' });
    expect(service.calls.map((call) => call.path)).toEqual(['/account/kits?q=a', '/account/kits?q=ab']);
    expect(service.calls[0]?.signal?.aborted).toBe(true);
    expect(service.calls[1]?.signal?.aborted).toBe(false);

    await service.answer('/account/kits?q=ab', { status: 200, body: { name: 'new' } });
    await service.answer('/account/kits?q=a', { status: 200, body: { name: 'old' } });
    expect(result.current).toMatchObject({ data: { name: 'new' }, error: null, loading: false });
  });

  it('a reload overtakes an older load of the same key, whatever order the answers come in', async () => {
    const service = heldService();
    const { result } = renderData('/account/economy');
    let reloaded = false;
    act(() => void result.current.reload().then(() => (reloaded = true)));
    expect(service.calls[0]?.signal?.aborted).toBe(true);
    await service.answer('/account/economy', { status: 200, body: { name: 'after the save' } }, 1);
    await service.answer('/account/economy', { status: 500 }, 0);
    expect(result.current).toMatchObject({ data: { name: 'after the save' }, error: null });
    expect(reloaded).toBe(true);
  });

  it('keeps the failure apart from the data: no data after a failed first load, the last data after a later one', async () => {
    const service = heldService();
    const { result } = renderData('/account/kits', { pollMs: 10_000 });
    expect(result.current).toMatchObject({ data: undefined, error: null, loading: true });
    await service.answer('/account/kits', { status: 502 });
    expect(result.current).toMatchObject({ data: undefined, error: 'GET /account/kits failed (502)', loading: false });

    act(() => result.current.retry());
    expect(result.current).toMatchObject({ data: undefined, error: null, loading: true });
    await service.answer('/account/kits', { status: 200, body: { name: 'kit' } });
    expect(result.current).toMatchObject({ data: { name: 'kit' }, error: null, loading: false });

    await act(async () => vi.advanceTimersByTimeAsync(10_000));
    await service.answer('/account/kits', { status: 400, body: { error: 'Not today.' } });
    expect(result.current).toMatchObject({ data: { name: 'kit' }, error: 'Not today.' });
  });

  it('aborts the open request when the screen is left, and shows no error for it', async () => {
    const service = heldService();
    const { result, unmount } = renderData('/account/kits');
    const shown = result.current;
    unmount();
    expect(service.calls[0]?.signal?.aborted).toBe(true);
    expect(shown.error).toBeNull();
  });

  it('polls while the window is visible, skips while hidden and catches up when it shows again', async () => {
    const service = heldService();
    renderData('/account/trackers', { pollMs: 1_000 });
    expect(service.calls).toHaveLength(1);
    await act(async () => vi.advanceTimersByTimeAsync(2_000));
    expect(service.calls).toHaveLength(3);

    hidden = true;
    await act(async () => vi.advanceTimersByTimeAsync(5_000));
    expect(service.calls).toHaveLength(3);
    hidden = false;
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    expect(service.calls).toHaveLength(4);
  });

  it('a null key loads nothing and starts loading once it is given', async () => {
    const service = heldService();
    const { result, rerender } = renderData(null);
    expect(result.current).toMatchObject({ data: undefined, loading: false, error: null });
    expect(service.calls).toHaveLength(0);
    rerender({ at: '/account/players/x%3A1' });
    expect(result.current.loading).toBe(true);
    expect(service.calls.map((call) => call.path)).toEqual(['/account/players/x%3A1']);
  });
});

describe('request with a signal', () => {
  it('an aborted call fails as an abort, never as a shown error', async () => {
    stubService(serviceBaseUrl, () => new Promise<Answer>(() => undefined));
    const controller = new AbortController();
    const call = request(sessionFixture(), 'GET', '/account/kits', undefined, { signal: controller.signal });
    controller.abort();
    await expect(call).rejects.toMatchObject({ name: 'AbortError' });
  });
});

describe('service paths', () => {
  it.each([
    ['an id with a slash stays one segment', servicePath`/account/bots/${'a/b'}/control`, '/account/bots/a%2Fb/control'],
    ['query characters in an id stay in the id', servicePath`/account/players/${'x:1?all=1#top'}`, '/account/players/x%3A1%3Fall%3D1%23top'],
    ['a search text is one query value', withQuery('/account/logs', { q: 'a&b=c %', limit: 50 }), '/account/logs?q=a%26b%3Dc+%25&limit=50'],
    ['empty values are left out, lists repeat the key', withQuery('/account/logs', { q: '', botId: null, types: ['bot', 'kit'] }), '/account/logs?types=bot&types=kit'],
    ['a path with a query gets more keys', withQuery('/account/overview?limit=60', { at: 1 }), '/account/overview?limit=60&at=1'],
  ])('%s', (_name, built, expected) => {
    expect(built).toBe(expected);
  });
});
