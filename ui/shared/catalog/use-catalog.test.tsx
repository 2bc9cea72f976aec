import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { Catalog } from './catalog-types.ts';
import { catalogLoader, catalogTexts } from './load-catalog.ts';
import { useCatalog } from './use-catalog.ts';

describe('useCatalog', () => {
  it('shows a failed load as the screen\'s error, and Try again fetches both files again', async () => {
    let attempt = 0;
    const fetchFile = vi.fn((path: string) => {
      if (path === 'ark/items.json') attempt += 1;
      if (attempt === 1) return Promise.resolve(new Response('', { status: 404 }));
      return Promise.resolve(Response.json(path === 'ark/items.json' ? [] : { species: [], colors: [] }));
    });
    const load = catalogLoader(fetchFile);
    const { result } = renderHook(() => useCatalog(load));
    await act(async () => undefined);
    expect(result.current.error).toBe(catalogTexts.itemsFailed);
    expect(result.current.data).toBeUndefined();
    await act(async () => result.current.retry());
    expect(result.current.error).toBeNull();
    expect((result.current.data as Catalog).items).toEqual([]);
    expect(fetchFile).toHaveBeenCalledTimes(4);
  });
});
