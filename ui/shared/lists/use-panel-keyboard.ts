import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import type { RowSelection } from '../../core/blocks/use-row-selection.ts';

export interface PanelKeyboard {
  /** Goes on the list's table: the rows are looked up in it. */
  table: RefObject<HTMLDivElement | null>;
  /** Goes on the side panel: the keyboard moves into it when a row is opened from the keyboard. */
  panel: RefObject<HTMLElement | null>;
  /** Closes the panel and puts the keyboard back on its row, not at the top of the page. */
  closePanel: () => void;
  /** Opens a row from the keyboard (Enter or Space): the keyboard moves into the panel instead of walking on. */
  selectByKeyboard: (id: string) => void;
}

/**
 * The keyboard around a list and its side panel: Escape closes the open panel unless a field or a question used it
 * for itself; the focus follows the panel in and back out to its row, which carries its id in `rowAttribute`.
 */
export function usePanelKeyboard(selection: RowSelection<string>, rowAttribute: string): PanelKeyboard {
  const table = useRef<HTMLDivElement>(null);
  const panel = useRef<HTMLElement>(null);
  const { selected, clear, select } = selection;

  const closePanel = useCallback(() => {
    clear();
    if (selected === null) return;
    const row = Array.from(table.current?.querySelectorAll<HTMLElement>(`[${rowAttribute}]`) ?? []).find(
      (element) => element.getAttribute(rowAttribute) === selected,
    );
    row?.focus();
  }, [clear, selected, rowAttribute]);

  // Counts the keyboard's openings; each one moves the focus once the panel is drawn.
  const [keyboardOpenings, setKeyboardOpenings] = useState(0);
  const selectByKeyboard = useCallback(
    (id: string) => {
      select(id);
      setKeyboardOpenings((count) => count + 1);
    },
    [select],
  );
  useEffect(() => {
    if (keyboardOpenings > 0) panel.current?.focus();
  }, [keyboardOpenings]);

  useEffect(() => {
    if (selected === null) return;
    const onKey = (event: KeyboardEvent) => {
      // A field or a question that used the Escape for itself marks it handled: one Escape does one thing.
      if (event.key === 'Escape' && !event.defaultPrevented) closePanel();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [selected, closePanel]);

  return { table, panel, closePanel, selectByKeyboard };
}
