import { EmptyState } from '../core/blocks/EmptyState.tsx';
import { PageHeader } from '../core/blocks/PageHeader.tsx';

/** What a screen shows in place of itself to a user without the right to see it: its title and why not. */
export function NoAccessPage({ title, heading, text }: { title: string; heading: string; text: string }) {
  return (
    <>
      <PageHeader title={title} />
      <div className="page-body">
        <EmptyState title={heading} text={text} />
      </div>
    </>
  );
}
