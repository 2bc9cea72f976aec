import { ChevronLeft, ChevronRight } from 'lucide-react';
import type { ReactNode } from 'react';
import './pager.css';

/** The row under a list that says which page shows and holds the buttons that turn it; `ruled` draws a line above. */
export function PagerBar({ where, ruled = false, children }: { where: ReactNode; ruled?: boolean; children: ReactNode }) {
  return (
    <nav className={ruled ? 'pager pager-ruled' : 'pager'} aria-label="Pages">
      <span>{where}</span>
      {children}
    </nav>
  );
}

/** "Page 2 of 5" with previous and next buttons; `page` counts from 0. */
export function NumberedPager({ page, pages, onPage, ruled }: { page: number; pages: number; onPage: (page: number) => void; ruled?: boolean }) {
  return (
    <PagerBar where={`Page ${page + 1} of ${pages}`} ruled={ruled}>
      <button type="button" className="button button-secondary button-small button-icon" aria-label="Previous page" disabled={page <= 0} onClick={() => onPage(page - 1)}>
        <ChevronLeft size={14} aria-hidden="true" />
      </button>
      <button type="button" className="button button-secondary button-small button-icon" aria-label="Next page" disabled={page + 1 >= pages} onClick={() => onPage(page + 1)}>
        <ChevronRight size={14} aria-hidden="true" />
      </button>
    </PagerBar>
  );
}
