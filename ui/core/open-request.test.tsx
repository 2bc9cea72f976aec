import { act, render } from '@testing-library/react';
import { StrictMode, useState } from 'react';
import { describe, expect, it } from 'vitest';
import { currentAddress, navigate } from './hash-router.ts';
import { recordAddress, useOpenRequest } from './open-request.ts';

const records = [{ id: 'k1' }, { id: 'k/2' }];

function Screen({ loaded }: { loaded: boolean }) {
  const [opened, setOpened] = useState<string[]>([]);
  useOpenRequest(loaded ? (id) => records.find((record) => record.id === id) : undefined, (record) => setOpened((all) => [...all, record.id]));
  return <output>{opened.join(',')}</output>;
}

function show(loaded: boolean) {
  return render(
    <StrictMode>
      <Screen loaded={loaded} />
    </StrictMode>,
  );
}

describe('useOpenRequest', () => {
  it.each([
    ['a listed record opens once the records are in, and the request leaves the address', 'k/2', 'k/2'],
    ['an id no record has opens nothing and still leaves the address', 'gone', ''],
  ])('%s', (_name, id, opened) => {
    act(() => navigate(recordAddress('/kits', id)));
    const view = show(false);
    expect(view.container.textContent).toBe('');
    expect(currentAddress()).toBe(recordAddress('/kits', id));
    view.rerender(
      <StrictMode>
        <Screen loaded />
      </StrictMode>,
    );
    expect(view.container.textContent).toBe(opened);
    expect(currentAddress()).toBe('/kits');
  });

  it('keeps the other query keys and answers a later request on the same screen', () => {
    act(() => navigate('/logs?open=k1&types=bot'));
    const view = show(true);
    expect(currentAddress()).toBe('/logs?types=bot');
    act(() => navigate(recordAddress('/logs', 'k1')));
    act(() => navigate(recordAddress('/logs', 'k1')));
    expect(view.container.textContent).toBe('k1,k1,k1');
  });
});
