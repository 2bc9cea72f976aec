import { act, render } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useFrameBatchedReducer } from './use-frame-batched-reducer.ts';

type Action = { add: number };
const sum = (state: number, action: Action) => state + action.add;

let dispatch: (action: Action) => void;
const drawn: number[] = [];
const changes: [number, number][] = [];

function Counter() {
  const [total, send] = useFrameBatchedReducer(sum, 0, (previous, next) => changes.push([previous, next]));
  dispatch = send;
  drawn.push(total);
  return <output>{total}</output>;
}

async function frames(count: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(16 * count);
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  drawn.length = 0;
  changes.length = 0;
});

describe('frame-batched reducer', () => {
  it('applies each action at once and draws all of a frame’s actions in one render', async () => {
    const { container } = render(<Counter />);
    drawn.length = 0;
    act(() => {
      dispatch({ add: 1 });
      dispatch({ add: 2 });
      dispatch({ add: 3 });
    });
    expect(changes).toEqual([
      [0, 1],
      [1, 3],
      [3, 6],
    ]);
    expect(container.textContent).toBe('0');
    await frames(1);
    expect(container.textContent).toBe('6');
    expect(drawn).toEqual([6]);
  });

  it('asks for no frame when an action changes nothing', async () => {
    render(<Counter />);
    drawn.length = 0;
    act(() => dispatch({ add: 0 }));
    await frames(3);
    expect(drawn).toEqual([]);
    expect(changes).toEqual([]);
  });

  it('draws again in a later frame for later actions', async () => {
    const { container } = render(<Counter />);
    act(() => dispatch({ add: 1 }));
    await frames(1);
    act(() => dispatch({ add: 1 }));
    await frames(1);
    expect(container.textContent).toBe('2');
  });

  it('ignores actions once it is gone, and leaves no frame behind', async () => {
    const { unmount } = render(<Counter />);
    act(() => dispatch({ add: 1 }));
    unmount();
    dispatch({ add: 5 });
    await frames(2);
    expect(changes).toEqual([[0, 1]]);
    expect(vi.getTimerCount()).toBe(0);
  });
});
