import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { Loaded } from '../use-service-data.ts';
import { LoadedView } from './LoadedView.tsx';

function loadedOf(data: string[] | undefined, error: string | null): Loaded<string[]> {
  return { data, error, loading: false, reload: vi.fn(async () => undefined), retry: vi.fn() };
}

function view(loaded: Loaded<string[]>) {
  return render(
    <LoadedView loaded={loaded} placeholder={<p>Loading…</p>} failure={(error) => `Couldn't load your kits: ${error}`}>
      {(kits) => (kits.length === 0 ? <p>No kits yet</p> : <ul>{kits.map((kit) => <li key={kit}>{kit}</li>)}</ul>)}
    </LoadedView>,
  );
}

describe('LoadedView', () => {
  it.each([
    ['before the first answer: the placeholder alone', loadedOf(undefined, null), ['Loading…'], []],
    ['a failed first load: the banner alone, never the empty state', loadedOf(undefined, 'GET /account/kits failed (502)'), ["Couldn't load your kits: GET /account/kits failed (502)"], ['Loading…', 'No kits yet']],
    ['a failure after data: the banner over the last data', loadedOf(['Starter'], 'Not today.'), ["Couldn't load your kits: Not today.", 'Starter'], ['Loading…']],
    ['loaded and empty: the empty state', loadedOf([], null), ['No kits yet'], ['Loading…']],
  ])('%s', (_name, loaded, shown, absent) => {
    view(loaded);
    for (const text of shown) expect(screen.getByText(text)).toBeInTheDocument();
    for (const text of absent) expect(screen.queryByText(text)).toBeNull();
  });

  it('"Try again" retries the load', () => {
    const loaded = loadedOf(undefined, 'GET /account/kits failed (502)');
    view(loaded);
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(loaded.retry).toHaveBeenCalledOnce();
  });
});
