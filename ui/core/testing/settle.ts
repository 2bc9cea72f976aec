import { act } from '@testing-library/react';
import { vi } from 'vitest';

/** With fake timers: moves the clock on by `ms` and lets answered calls and the renders they cause finish. */
export async function settle(ms = 0): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

/** With the real clock: lets a few rounds of answered calls and the renders they cause finish. */
export async function settleAnswers(rounds = 6): Promise<void> {
  for (let round = 0; round < rounds; round += 1) await act(() => Promise.resolve());
}
