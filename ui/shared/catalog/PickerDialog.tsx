import { Search, X } from 'lucide-react';
import { useEffect, useRef, type KeyboardEvent, type ReactNode } from 'react';
import { cellAfterKey } from './picker-keys.ts';
import './picker-dialog.css';

export interface PickerDialogProps {
  /** The panel's accessible name. */
  label: string;
  /** The search field's accessible name. */
  fieldLabel: string;
  placeholder: string;
  query: string;
  onQueryChange: (query: string) => void;
  onClose: () => void;
  /** Enter in the search field: picks the best result. */
  onSubmit?: () => void;
  /** The chip row, if any. */
  chips?: ReactNode;
  /** The result area; each result is a button marked `data-picker-cell`. */
  children: ReactNode;
}

const cellSelector = '[data-picker-cell]';

/**
 * The search panel both pickers share. It opens in place, inside the part of the screen that asked for it: the
 * search field takes the focus, arrows move from it into the results and between them, Enter picks, Escape anywhere
 * inside closes, and the focus goes back to where it was.
 */
export function PickerDialog({ label, fieldLabel, placeholder, query, onQueryChange, onClose, onSubmit, chips, children }: PickerDialogProps) {
  const field = useRef<HTMLInputElement>(null);
  const results = useRef<HTMLDivElement>(null);
  const panel = useRef<HTMLElement>(null);

  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    field.current?.focus();
    const own = panel.current;
    return () => {
      // Only a focus that is still ours (or lost with the panel) goes back; one the user moved elsewhere stays.
      const now = document.activeElement;
      if (before?.isConnected && (now === null || now === document.body || own?.contains(now))) before.focus();
    };
  }, []);

  const cells = () => [...(results.current?.querySelectorAll<HTMLElement>(cellSelector) ?? [])];

  const onPanelKey = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      onClose();
    }
  };

  const onFieldKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown') {
      const first = cells()[0];
      if (first) {
        event.preventDefault();
        first.focus();
      }
    } else if (event.key === 'Enter' && onSubmit) {
      event.preventDefault();
      onSubmit();
    }
  };

  const onResultsKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const all = cells();
    const from = all.indexOf(event.target as HTMLElement);
    if (from === -1) return;
    const to = cellAfterKey(event.key, from, all);
    if (to === null) return;
    event.preventDefault();
    if (to === 'field') field.current?.focus();
    else all[to]?.focus();
  };

  return (
    <section ref={panel} className="panel picker" role="dialog" aria-label={label} onKeyDown={onPanelKey}>
      <div className="picker-search">
        <Search className="picker-search-mark" size={16} aria-hidden="true" />
        <input
          ref={field}
          className="picker-field"
          type="search"
          aria-label={fieldLabel}
          placeholder={placeholder}
          value={query}
          autoComplete="off"
          spellCheck={false}
          onChange={(event) => onQueryChange(event.target.value)}
          onKeyDown={onFieldKey}
        />
        <button type="button" className="button button-quiet button-icon" aria-label="Close" title="Close" onClick={onClose}>
          <X size={16} aria-hidden="true" />
        </button>
      </div>
      {chips}
      <div ref={results} className="picker-results" onKeyDown={onResultsKey}>
        {children}
      </div>
    </section>
  );
}
