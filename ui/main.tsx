// The theme and the page basics first, so that the blocks' and screens' own rules follow them.
import '../assets/theme.css';
import '../assets/index.css';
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
