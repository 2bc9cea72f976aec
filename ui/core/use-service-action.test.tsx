import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { serviceBaseUrl } from './service-address.ts';
import { stubService, type Answer, type RecordedCall } from './testing/fake-service.ts';
import { withSession } from './testing/session-wrapper.tsx';
import { useServiceAction } from './use-service-action.ts';

function heldService() {
  const waiting = new Map<string, (answer: Answer) => void>();
  const calls = stubService(serviceBaseUrl, (call: RecordedCall) => new Promise<Answer>((resolve) => waiting.set(call.path, resolve)));
  return {
    calls,
    async answer(path: string, answer: Answer): Promise<void> {
      await act(async () => {
        waiting.get(path)?.(answer);
        await vi.advanceTimersByTimeAsync(0);
      });
    },
  };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('useServiceAction', () => {
  it('marks each running operation by its own name, and waits for the reload before it is done', async () => {
    const service = heldService();
    let reloads = 0;
    const { result } = renderHook(() => useServiceAction(async () => void reloads++), { wrapper: withSession() });
    const outcomes: string[] = [];
    await act(async () => {
      void result.current.run('save', 'PUT', '/account/kits/k1', { a: 1 }).then(() => outcomes.push('save'));
      void result.current.run('test', 'POST', '/account/kits/k1/test').then(() => outcomes.push('test'));
      await vi.advanceTimersByTimeAsync(0);
    });
    expect([...result.current.running].sort()).toEqual(['save', 'test']);

    await service.answer('/account/kits/k1/test', { status: 204 });
    expect([...result.current.running]).toEqual(['save']);
    expect(outcomes).toEqual(['test']);
    expect(reloads).toBe(1);
    await service.answer('/account/kits/k1', { status: 200, body: {} });
    expect(result.current.running.size).toBe(0);
    expect(reloads).toBe(2);
  });

  it('a failure keeps its text until the next operation starts, is passed on, and does not reload', async () => {
    const service = heldService();
    const onSuccess = vi.fn();
    const { result } = renderHook(() => useServiceAction(onSuccess), { wrapper: withSession() });
    let failed: unknown;
    await act(async () => {
      result.current.run('delete', 'DELETE', '/account/kits/k1').catch((failure: unknown) => (failed = failure));
      await vi.advanceTimersByTimeAsync(0);
    });
    await service.answer('/account/kits/k1', { status: 409, body: { error: 'This kit is in use.' } });
    expect(result.current.error).toBe('This kit is in use.');
    expect(failed).toMatchObject({ message: 'This kit is in use.' });
    expect(onSuccess).not.toHaveBeenCalled();

    await act(async () => {
      void result.current.run('rename', 'PATCH', '/account/kits/k2', { name: 'B' });
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(result.current.error).toBeNull();
  });

  it('pressing an operation again while it runs sends no second request', async () => {
    const service = heldService();
    const { result } = renderHook(() => useServiceAction(), { wrapper: withSession() });
    await act(async () => {
      void result.current.run('restart', 'POST', '/account/bots/b1/control', { action: 'restart' });
      void result.current.run('restart', 'POST', '/account/bots/b1/control', { action: 'restart' });
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(service.calls).toHaveLength(1);
  });
});
