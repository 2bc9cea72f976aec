import { lazy, Suspense, useEffect, useState } from 'react';
import { opensPalette, opensShortcuts } from './palette-keys.ts';

// The palette's code is its own chunk, fetched the first time it opens: the start keeps only this listener.
const CommandPalette = lazy(() => import('./CommandPalette.tsx').then((module) => ({ default: module.CommandPalette })));
const ShortcutsDialog = lazy(() => import('./ShortcutsDialog.tsx').then((module) => ({ default: module.ShortcutsDialog })));

type Open = 'palette' | 'shortcuts' | null;

/** Ctrl+K or Ctrl+P anywhere opens the command palette; "?" outside text fields the keyboard shortcuts. */
export function PaletteKeys() {
  const [open, setOpen] = useState<Open>(null);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      const wanted: Open = opensPalette(event) ? 'palette' : opensShortcuts(event) ? 'shortcuts' : null;
      if (wanted === null) return;
      // Ctrl+P would print, Ctrl+K search the web in a browser.
      event.preventDefault();
      setOpen((current) => current ?? wanted);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
  if (open === null) return null;
  const close = () => setOpen(null);
  return <Suspense fallback={null}>{open === 'palette' ? <CommandPalette onClose={close} /> : <ShortcutsDialog onClose={close} />}</Suspense>;
}
