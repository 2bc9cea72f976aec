import { useEffect, type RefObject } from 'react';

const focusable = 'input:not([disabled]), button:not([disabled]), select:not([disabled]), textarea:not([disabled]), [href], [tabindex]:not([tabindex="-1"])';

/**
 * A modal dialog's focus: `first` takes it on opening, Tab and Shift+Tab go round the dialog's own controls, a focus
 * that lands outside (a click on the page behind) comes back, and on closing it returns where it was before.
 */
export function useDialogFocus(dialog: RefObject<HTMLElement | null>, first: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    first.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      const own = dialog.current;
      if (event.key !== 'Tab' || !own) return;
      const stops = [...own.querySelectorAll<HTMLElement>(focusable)];
      if (stops.length === 0) return;
      const at = stops.indexOf(document.activeElement as HTMLElement);
      event.preventDefault();
      const next = event.shiftKey ? (at <= 0 ? stops.length - 1 : at - 1) : (at + 1) % stops.length;
      stops[next]?.focus();
    };
    const onFocusIn = (event: FocusEvent) => {
      const own = dialog.current;
      if (own && event.target instanceof Node && !own.contains(event.target)) first.current?.focus();
    };
    document.addEventListener('keydown', onKey);
    document.addEventListener('focusin', onFocusIn);
    return () => {
      document.removeEventListener('keydown', onKey);
      document.removeEventListener('focusin', onFocusIn);
      if (before?.isConnected) before.focus();
    };
  }, [dialog, first]);
}
