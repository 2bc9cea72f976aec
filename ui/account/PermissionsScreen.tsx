import { EmptyState } from '../core/blocks/EmptyState.tsx';
import { PageHeader } from '../core/blocks/PageHeader.tsx';
import { useAccess } from '../core/use-access.ts';
import { ChangesSection } from './ChangesSection.tsx';
import { SignInsSection } from './SignInsSection.tsx';
import { signInTexts } from './sign-in-texts.ts';

/** App Permissions: the sign-in history and, for the owner, the change history. */
export function PermissionsScreen() {
  const access = useAccess();
  const allowed = access.can('manageUsers');
  return (
    <>
      <PageHeader title={signInTexts.screenTitle} />
      <div className="page-body">
        {allowed ? (
          <div className="panel">
            <SignInsSection owner={access.owner} />
            {access.owner && <ChangesSection />}
          </div>
        ) : (
          <EmptyState title={signInTexts.noAccessTitle} text={signInTexts.noAccessText} />
        )}
      </div>
    </>
  );
}
