import { useEffect, useRef } from 'react';

/**
 * A question in place, for a change that closes a bot's game: "Keep" takes the focus so a hurried Enter does
 * nothing, and Escape is Keep. It stays open until the screen closes it, so a failed change leaves it standing.
 */
export function ConfirmStrip({
  question,
  label,
  disabled,
  onKeep,
  onConfirm,
}: {
  question: string;
  label: string;
  disabled: boolean;
  onKeep: () => void;
  onConfirm: () => void;
}) {
  const keep = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    // The control that asked (the drop-down) gets the keyboard back when the question goes.
    const asker = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    keep.current?.focus();
    return () => {
      const focus = document.activeElement;
      if (asker?.isConnected && (focus === null || focus === document.body)) asker.focus();
    };
  }, []);
  return (
    <div
      className="board-confirm tinted tinted-warn"
      role="group"
      aria-label={label}
      onKeyDown={(event) => {
        if (event.key !== 'Escape') return;
        // Handled here: the Escape closes the question, not the panel.
        event.preventDefault();
        event.stopPropagation();
        onKeep();
      }}
    >
      <span className="board-confirm-question">{question}</span>
      <span className="board-confirm-buttons">
        <button ref={keep} type="button" className="button button-secondary button-small" onClick={onKeep}>
          Keep
        </button>
        <button type="button" className="button button-danger button-small" disabled={disabled} onClick={onConfirm}>
          {label}
        </button>
      </span>
    </div>
  );
}
