import { useEffect, useRef, useState, type ReactNode } from 'react';
import './inline-confirm.css';

export type ConfirmLook = 'secondary' | 'quiet' | 'danger';

/**
 * A destructive or disruptive action asked about in place: the button turns into a short question with "Keep"
 * and a red button that repeats the action. Escape or "Keep" go back without doing anything.
 */
export function InlineConfirm({
  label,
  question,
  onConfirm,
  look = 'secondary',
  icon,
  disabled = false,
  busy = false,
  trigger,
}: {
  /** The action, on the first button and again on the red one ("Delete"). */
  label: string;
  /** The short question ("Delete this kit?"). */
  question: ReactNode;
  /** May return a promise: the question then stays, its red button disabled, until it settles. */
  onConfirm: () => void | Promise<unknown>;
  look?: ConfirmLook;
  icon?: ReactNode;
  disabled?: boolean;
  /** Disables the buttons, for an action the screen runs elsewhere. */
  busy?: boolean;
  /** A button of the screen's own making in place of the standard one; it calls `ask`. */
  trigger?: (ask: () => void) => ReactNode;
}) {
  const [asking, setAsking] = useState(false);
  const keepButton = useRef<HTMLButtonElement>(null);
  const wrapper = useRef<HTMLSpanElement>(null);
  const returnFocus = useRef(false);
  const [running, setRunning] = useState(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    // Keep gets the focus, so a hurried Enter does not confirm; back on the first button after "Keep".
    if (asking) keepButton.current?.focus();
    else if (returnFocus.current) {
      returnFocus.current = false;
      wrapper.current?.querySelector<HTMLElement>('button, select, input, [href], [tabindex]')?.focus();
    }
  }, [asking]);

  const keep = () => {
    returnFocus.current = true;
    setAsking(false);
  };

  if (!asking) {
    const ask = () => setAsking(true);
    return (
      <span ref={wrapper} className="inline-confirm">
        {trigger ? (
          trigger(ask)
        ) : (
          <button type="button" className={`button button-${look}`} disabled={disabled} onClick={ask}>
            {icon}
            {label}
          </button>
        )}
      </span>
    );
  }

  return (
    <span
      ref={wrapper}
      className="inline-confirm inline-confirm-asking"
      role="group"
      aria-label={label}
      onKeyDown={(event) => {
        if (event.key === 'Escape' && !running) {
          event.stopPropagation();
          keep();
        }
      }}
    >
      <span className="inline-confirm-question">{question}</span>
      <button ref={keepButton} type="button" className="button button-secondary" disabled={running} onClick={keep}>
        Keep
      </button>
      <button
        type="button"
        className="button button-danger"
        disabled={busy || running}
        onClick={() => {
          const result = onConfirm();
          if (!(result instanceof Promise)) {
            returnFocus.current = true;
            setAsking(false);
            return;
          }
          setRunning(true);
          // The outcome (a removed row, an error strip) is the screen's to show; here the question just ends.
          const settle = () => {
            if (!mounted.current) return;
            returnFocus.current = true;
            setRunning(false);
            setAsking(false);
          };
          result.then(settle, settle);
        }}
      >
        {label}
      </button>
    </span>
  );
}
