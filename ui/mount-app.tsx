import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './core/App.tsx';
import type { StoredSignIn } from './core/stored-sign-in.ts';
import { screenTable } from './screen-table.tsx';

/** Draws the program into the start document's root element, with what the start read from the store. */
export function mountApp(root: HTMLElement, stored: StoredSignIn): void {
  createRoot(root).render(
    <StrictMode>
      <App screens={screenTable} stored={stored} />
    </StrictMode>,
  );
}
