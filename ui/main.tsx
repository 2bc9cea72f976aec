import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './core/App.tsx';
import { screenTable } from './screen-table.tsx';

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App screens={screenTable} />
    </StrictMode>,
  );
}
