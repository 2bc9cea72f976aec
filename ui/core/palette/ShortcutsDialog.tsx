import { X } from 'lucide-react';
import { useId, useRef, type KeyboardEvent } from 'react';
import { useDialogFocus } from './use-dialog-focus.ts';
import './palette.css';

/** The keys the program answers everywhere, and those the lists and panels share. */
export const shortcuts: readonly (readonly [keys: string, what: string])[] = [
  ['Ctrl+K or Ctrl+P', 'Open the command palette: go to a screen, bot, server, player, kit or event'],
  ['↑ ↓ and Enter', 'Move through the results and go to one'],
  ['Escape', 'Close the palette, a dialog, a picker or the side panel'],
  ['↑ ↓ in lists', 'Move between rows; Enter or Space opens one'],
  ['?', 'Show this list'],
];

export const shortcutsTitle = 'Keyboard shortcuts';

/** The short list of keyboard shortcuts, opened with "?" outside text fields. */
export function ShortcutsDialog({ onClose }: { onClose: () => void }) {
  const dialog = useRef<HTMLDivElement>(null);
  const close = useRef<HTMLButtonElement>(null);
  const titleId = useId();
  useDialogFocus(dialog, close);
  const onKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    event.stopPropagation();
    onClose();
  };
  return (
    <div className="palette-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div ref={dialog} className="panel shortcuts" role="dialog" aria-modal="true" aria-labelledby={titleId} onKeyDown={onKey}>
        <div className="shortcuts-head">
          <h2 id={titleId} className="shortcuts-title">
            {shortcutsTitle}
          </h2>
          <button ref={close} type="button" className="button button-quiet button-icon" aria-label="Close" title="Close" onClick={onClose}>
            <X size={16} aria-hidden="true" />
          </button>
        </div>
        <dl className="shortcuts-list">
          {shortcuts.map(([keys, what]) => (
            <div key={keys} className="shortcuts-row">
              <dt>
                <kbd className="shortcuts-keys">{keys}</kbd>
              </dt>
              <dd>{what}</dd>
            </div>
          ))}
        </dl>
      </div>
    </div>
  );
}
