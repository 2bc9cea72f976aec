import { EmptyState } from '../blocks/EmptyState.tsx';
import { PageHeader } from '../blocks/PageHeader.tsx';

/** Stands in for a screen this version does not have yet. */
export function ScreenPlaceholder({ title }: { title: string }) {
  return (
    <>
      <PageHeader title={title} />
      <div className="page-body">
        <div className="panel">
          <EmptyState title="Not available yet" text={`The ${title} screen is not available in this version yet.`} />
        </div>
      </div>
    </>
  );
}
