import { X } from 'lucide-react';
import { useId, useRef, type KeyboardEvent, type ReactNode } from 'react';
import { useDialogFocus } from './use-dialog-focus.ts';
import './palette.css';

/**
 * A small dialog over a dimmed page with its title and a close button: the focus starts on the button and stays
 * inside, Escape or a click beside it closes it.
 */
export function ModalDialog({ title, className, onClose, children }: { title: string; className?: string; onClose: () => void; children: ReactNode }) {
  const dialog = useRef<HTMLDivElement>(null);
  const close = useRef<HTMLButtonElement>(null);
  const titleId = useId();
  useDialogFocus(dialog, close);
  const onKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'Escape') return;
    // Handled here: the screen underneath must not also close its panel.
    event.preventDefault();
    event.stopPropagation();
    onClose();
  };
  return (
    <div className="palette-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div ref={dialog} className={`panel shortcuts ${className ?? ''}`} role="dialog" aria-modal="true" aria-labelledby={titleId} onKeyDown={onKey}>
        <div className="shortcuts-head">
          <h2 id={titleId} className="shortcuts-title">
            {title}
          </h2>
          <button ref={close} type="button" className="button button-quiet button-icon" aria-label="Close" title="Close" onClick={onClose}>
            <X size={16} aria-hidden="true" />
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}
