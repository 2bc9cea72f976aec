import { useEffect, useRef } from 'react';
import { pcTexts } from './pc-rules.ts';

/**
 * The question in place of a PC's buttons ("Remove it?", "Turn off"): "Keep" takes the focus so a hurried Enter does
 * nothing, Escape is Keep, and the red button stays disabled while the PC is busy.
 */
export function PcQuestionStrip({
  question,
  label,
  busy,
  onKeep,
  onConfirm,
}: {
  question?: string;
  label: string;
  busy: boolean;
  onKeep: () => void;
  onConfirm: () => void;
}) {
  const keep = useRef<HTMLButtonElement>(null);
  useEffect(() => keep.current?.focus(), []);
  return (
    <span
      className="pcs-actions"
      role="group"
      aria-label={label}
      onKeyDown={(event) => {
        if (event.key !== 'Escape') return;
        event.stopPropagation();
        onKeep();
      }}
    >
      {question && <span className="text-13">{question}</span>}
      <button ref={keep} type="button" className="button button-secondary button-small" onClick={onKeep}>
        {pcTexts.keep}
      </button>
      <button type="button" className="button button-danger button-small" disabled={busy} onClick={onConfirm}>
        {label}
      </button>
    </span>
  );
}
