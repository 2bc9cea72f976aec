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

type Reach = (entry: IntersectionObserverEntry) => void;

/** One observer per scrolling area, shared by all its elements: each observer works out its area's bounds per frame. */
const shared = new Map<HTMLElement | null, { observer: IntersectionObserver; told: Map<Element, Reach> }>();

function watchReach(element: HTMLElement, tell: Reach): () => void {
  const root = scrollingAncestor(element);
  let area = shared.get(root);
  if (!area) {
    const told = new Map<Element, Reach>();
    const observer = new IntersectionObserver(
      (entries) => {
        // Only the newest entry of each element counts.
        const newest = new Map<Element, IntersectionObserverEntry>();
        for (const entry of entries) newest.set(entry.target, entry);
        for (const [target, entry] of newest) told.get(target)?.(entry);
      },
      { root, rootMargin: `${drawAheadPx}px 0px` },
    );
    area = { observer, told };
    shared.set(root, area);
  }
  const { observer, told } = area;
  told.set(element, tell);
  observer.observe(element);
  return () => {
    observer.unobserve(element);
    told.delete(element);
    if (told.size > 0) return;
    observer.disconnect();
    shared.delete(root);
  };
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
    return watchReach(element, (entry) => {
      // Leaving reach, it is still drawn: its height is what its stand-in keeps.
      const height = entry.boundingClientRect.height;
      setView((previous) => {
        const lastHeight = !entry.isIntersecting && height > 0 ? height : previous.lastHeight;
        return previous.near === entry.isIntersecting && previous.lastHeight === lastHeight
          ? previous
          : { near: entry.isIntersecting, lastHeight };
      });
    });
  }, [ref]);
  return view;
}
