import type { HTMLAttributes, KeyboardEvent } from 'react';

/** What a row of a grid list does with the pointer and keyboard; the row's id and cells are its own. */
export interface GridRowHandlers {
  /** A click: selects the row, or closes it when it is the selected one. */
  onToggle: (id: string) => void;
  /** Enter or Space on the row itself. */
  onSelect: (id: string) => void;
}

/**
 * The attributes of a focusable, selectable grid row: a click toggles it, Enter or Space selects it. Keys pressed in
 * a control inside the row are left to that control.
 */
export function gridRowProps(id: string, selected: boolean, { onToggle, onSelect }: GridRowHandlers): HTMLAttributes<HTMLDivElement> {
  return {
    role: 'row',
    className: selected ? 'grid-list-row grid-list-row-selected' : 'grid-list-row',
    'aria-selected': selected,
    tabIndex: 0,
    onClick: () => onToggle(id),
    onKeyDown: (event: KeyboardEvent<HTMLDivElement>) => {
      if (event.target !== event.currentTarget) return;
      if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        onSelect(id);
      }
    },
  };
}
