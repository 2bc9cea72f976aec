import { act, render } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useNearView } from './use-near-view.ts';

/** Records what the hook asks of the browser's observer, and lets a test report reach changes. */
class FakeObserver {
  static made: FakeObserver[] = [];
  readonly watched = new Set<Element>();
  disconnected = false;

  constructor(
    private readonly callback: IntersectionObserverCallback,
    readonly options: IntersectionObserverInit,
  ) {
    FakeObserver.made.push(this);
  }

  observe(element: Element) {
    this.watched.add(element);
  }

  unobserve(element: Element) {
    this.watched.delete(element);
  }

  disconnect() {
    this.disconnected = true;
    this.watched.clear();
  }

  report(...changes: [Element, boolean, number][]) {
    const entries = changes.map(([target, isIntersecting, height]) => ({ target, isIntersecting, boundingClientRect: { height } }) as unknown as IntersectionObserverEntry);
    act(() => this.callback(entries, this as unknown as IntersectionObserver));
  }
}

function Block({ name }: { name: string }) {
  const element = useRef<HTMLDivElement>(null);
  const { near, lastHeight } = useNearView(element, true);
  return (
    <div ref={element} data-name={name}>
      {near ? 'near' : `far ${lastHeight}`}
    </div>
  );
}

function List({ names }: { names: string[] }) {
  return (
    <div style={{ overflowY: 'auto' }}>
      {names.map((name) => (
        <Block key={name} name={name} />
      ))}
    </div>
  );
}

const block = (container: HTMLElement, name: string) => container.querySelector(`[data-name="${name}"]`) as HTMLElement;

beforeEach(() => {
  FakeObserver.made = [];
  vi.stubGlobal('IntersectionObserver', FakeObserver);
});
afterEach(() => vi.unstubAllGlobals());

describe('near view', () => {
  it('the blocks of one scrolling area share one observer, and each hears only of itself', () => {
    const { container } = render(<List names={['a', 'b', 'c']} />);
    expect(FakeObserver.made).toHaveLength(1);
    const [observer] = FakeObserver.made as [FakeObserver];
    expect(observer.options.root).toBe(container.firstElementChild);
    expect(observer.watched.size).toBe(3);
    // The newest entry of an element wins.
    observer.report([block(container, 'b'), true, 300], [block(container, 'b'), false, 420], [block(container, 'c'), true, 0]);
    expect(['a', 'b', 'c'].map((name) => block(container, name).textContent)).toEqual(['near', 'far 420', 'near']);
  });

  it('stops observing a block that goes, and lets the observer go with the last one', () => {
    const { container, rerender, unmount } = render(<List names={['a', 'b']} />);
    const [observer] = FakeObserver.made as [FakeObserver];
    const gone = block(container, 'b');
    rerender(<List names={['a']} />);
    expect([...observer.watched]).toEqual([block(container, 'a')]);
    observer.report([gone, false, 100]);
    expect(block(container, 'a').textContent).toBe('near');
    unmount();
    expect(observer.disconnected).toBe(true);
    render(<List names={['c']} />);
    expect(FakeObserver.made).toHaveLength(2);
  });
});
