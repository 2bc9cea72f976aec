import { act, render, screen } from '@testing-library/react';
import { lazy, type ComponentType } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { ScreenSlot } from './ScreenSlot.tsx';

/** A lazily loaded screen whose code arrives (or fails) when the test says so. */
function deferredScreen() {
  let settle!: { resolve(screen: ComponentType): void; reject(error: Error): void };
  const code = new Promise<{ default: ComponentType }>((resolve, reject) => {
    settle = { resolve: (component) => resolve({ default: component }), reject };
  });
  return { Screen: lazy(() => code), settle };
}

describe('the slot a screen is drawn in', () => {
  it('shows the screen title and "Loading…" until the code arrives, then the screen', async () => {
    const { Screen, settle } = deferredScreen();
    render(
      <ScreenSlot title="Bots">
        <Screen />
      </ScreenSlot>,
    );
    expect(screen.getByRole('heading', { level: 1, name: 'Bots' })).toBeInTheDocument();
    expect(screen.getByText('Loading…')).toBeInTheDocument();

    await act(async () => settle.resolve(() => <h1>Bots page</h1>));
    expect(screen.getByRole('heading', { level: 1, name: 'Bots page' })).toBeInTheDocument();
    expect(screen.queryByText('Loading…')).toBeNull();
  });

  it('says the screen could not be loaded, under its title, when its code fails to arrive', async () => {
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { Screen, settle } = deferredScreen();
    render(
      <ScreenSlot title="Kits">
        <Screen />
      </ScreenSlot>,
    );
    await act(async () => settle.reject(new TypeError('Failed to fetch dynamically imported module')));
    expect(screen.getByRole('alert')).toHaveTextContent('This screen could not be loaded.');
    expect(screen.getByRole('button', { name: 'Try again' })).toBeInTheDocument();
    expect(screen.getByRole('heading', { level: 1, name: 'Kits' })).toBeInTheDocument();
    quiet.mockRestore();
  });
});
