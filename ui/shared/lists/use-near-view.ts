import { useEffect, useState, type RefObject } from 'react';

/** How far beyond the visible part of the list blocks are drawn already, so scrolling never shows them empty. */
const drawAheadPx = 800;

function scrollingAncestor(element: HTMLElement): HTMLElement | null {
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    const { overflowY } = getComputedStyle(parent);
    if (overflowY === 'auto' || overflowY === 'scroll') return parent;
  }
  return null;
}

/**
 * Whether the element is within reach of the visible part of its scrolling area, and its height when it was last
 * drawn. Without IntersectionObserver everything counts as near.
 */
export function useNearView(ref: RefObject<HTMLElement | null>, initiallyNear: boolean): { near: boolean; lastHeight: number | null } {
  const [view, setView] = useState<{ near: boolean; lastHeight: number | null }>(() => ({
    near: initiallyNear || typeof IntersectionObserver === 'undefined',
    lastHeight: null,
  }));
  useEffect(() => {
    const element = ref.current;
    if (!element || typeof IntersectionObserver === 'undefined') return;
    const observer = new IntersectionObserver(
      (entries) => {
        const entry = entries.at(-1);
        if (!entry) return;
        // Leaving reach, it is still drawn: its height is what its stand-in keeps.
        const height = entry.boundingClientRect.height;
        setView((previous) => {
          const lastHeight = !entry.isIntersecting && height > 0 ? height : previous.lastHeight;
          return previous.near === entry.isIntersecting && previous.lastHeight === lastHeight
            ? previous
            : { near: entry.isIntersecting, lastHeight };
        });
      },
      { root: scrollingAncestor(element), rootMargin: `${drawAheadPx}px 0px` },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  return view;
}
