import { Component, Suspense, type ReactNode } from 'react';
import { ErrorBanner } from '../blocks/ErrorBanner.tsx';
import { PageHeader } from '../blocks/PageHeader.tsx';
import './screen-slot.css';

/**
 * Where the frame draws a screen: the screen's title and "Loading…" while its code arrives, and a failure in its
 * place, instead of an empty frame, when the code cannot be loaded or the screen breaks.
 */
export function ScreenSlot({ title, children }: { title: string; children: ReactNode }) {
  return (
    <ScreenFailure title={title}>
      <Suspense fallback={<ScreenLoading title={title} />}>{children}</Suspense>
    </ScreenFailure>
  );
}

/** The loading state: the title at once, "Loading…" only when the wait is long enough to notice (no flash). */
export function ScreenLoading({ title }: { title: string }) {
  return <PageHeader title={title} status={<span className="screen-loading">Loading…</span>} />;
}

class ScreenFailure extends Component<{ title: string; children: ReactNode }, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError(): { failed: boolean } {
    return { failed: true };
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <>
        <PageHeader title={this.props.title} />
        {/* A screen whose code failed to arrive stays failed until the program loads again. */}
        <ErrorBanner message="This screen could not be loaded." retry={() => window.location.reload()} />
      </>
    );
  }
}
