import { useCallback, useState } from 'react';

export interface RowSelection<K> {
  selected: K | null;
  /** Selects the row, or closes it when it is the selected one. */
  toggle: (key: K) => void;
  select: (key: K | null) => void;
  clear: () => void;
}

/** The selected row of a list with a side panel: clicking the selected row again closes the panel. */
export function useRowSelection<K>(initial: K | null = null): RowSelection<K> {
  const [selected, setSelected] = useState<K | null>(initial);
  const toggle = useCallback((key: K) => setSelected((current) => (Object.is(current, key) ? null : key)), []);
  const clear = useCallback(() => setSelected(null), []);
  return { selected, toggle, select: setSelected, clear };
}
