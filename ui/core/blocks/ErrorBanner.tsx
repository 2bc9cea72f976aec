import { CircleAlert, LoaderCircle } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import './error-banner.css';

/**
 * A failure of the whole screen, with "Try again" when the screen can retry. A retry that returns a promise keeps
 * the button busy until it settles, so a press that fails again still shows it was tried. With `takeFocus` it is
 * scrolled into view and focused when it appears or its text changes: for a refusal of something done out of its
 * sight (a save at the foot of a long editor).
 */
export function ErrorBanner({ message, retry, takeFocus = false }: { message: string; retry?: () => void | Promise<unknown>; takeFocus?: boolean }) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const element = box.current;
    if (!takeFocus || !element) return;
    element.focus({ preventScroll: true });
    if (typeof element.scrollIntoView === 'function') element.scrollIntoView({ block: 'nearest' });
  }, [takeFocus, message]);
  const [trying, setTrying] = useState(false);
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const tryAgain = () => {
    const result = retry?.();
    if (!(result instanceof Promise)) return;
    setTrying(true);
    const settle = () => {
      if (mounted.current) setTrying(false);
    };
    result.then(settle, settle);
  };
  return (
    <div ref={box} role="alert" tabIndex={takeFocus ? -1 : undefined} className="error-banner tinted tinted-err">
      <CircleAlert className="error-banner-icon" size={16} aria-hidden="true" />
      <span className="error-banner-text">{message}</span>
      {retry && (
        <button type="button" className="button button-quiet button-small" disabled={trying} aria-busy={trying || undefined} onClick={tryAgain}>
          {trying && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
          Try again
        </button>
      )}
    </div>
  );
}
