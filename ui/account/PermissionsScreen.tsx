import { Plus } from 'lucide-react';
import { useState } from 'react';
import type { Access } from '../core/access.ts';
import { EmptyState } from '../core/blocks/EmptyState.tsx';
import { ListWithPanel } from '../core/blocks/ListWithPanel.tsx';
import { LoadedView } from '../core/blocks/LoadedView.tsx';
import { PageHeader } from '../core/blocks/PageHeader.tsx';
import { useRowSelection } from '../core/blocks/use-row-selection.ts';
import { useLiveOverview } from '../core/live-context.ts';
import { useSession } from '../core/session-context.ts';
import { useAccess } from '../core/use-access.ts';
import { useServiceData } from '../core/use-service-data.ts';
import { ChangesSection } from './ChangesSection.tsx';
import { NewUserPanel } from './NewUserPanel.tsx';
import { SignInsSection } from './SignInsSection.tsx';
import { UserPanel } from './UserPanel.tsx';
import { UsersTable } from './UsersTable.tsx';
import { signInTexts } from './sign-in-texts.ts';
import { planUse, type AccountUser } from './user-rules.ts';
import { planStatus, userTexts } from './user-texts.ts';
import './users.css';

/** App Permissions: the account's users, then the sign-in history and, for the owner, the change history. */
export function PermissionsScreen() {
  const access = useAccess();
  if (!access.can('manageUsers')) {
    return (
      <>
        <PageHeader title={signInTexts.screenTitle} />
        <div className="page-body">
          <EmptyState title={signInTexts.noAccessTitle} text={signInTexts.noAccessText} />
        </div>
      </>
    );
  }
  return <UsersScreen access={access} />;
}

function UsersScreen({ access }: { access: Access }) {
  const { session } = useSession();
  const { servers } = useLiveOverview();
  const users = useServiceData<AccountUser[]>('/account/users');
  const selection = useRowSelection<string>();
  const [adding, setAdding] = useState(false);
  const maxUsers = session?.me.account?.maxUsers ?? 0;
  const me = session?.me.user.username ?? '';
  const { extra, full } = planUse(users.data, maxUsers);
  const loaded = users.data !== undefined;
  const selected = users.data?.find((user) => user.id === selection.selected && !user.owner && user.username !== me);
  const serverList = servers ?? [];

  const openNew = () => {
    selection.clear();
    setAdding(true);
  };
  const newUserButton = (
    <button
      type="button"
      className="button button-primary"
      disabled={!loaded || full}
      title={loaded && full ? userTexts.limitReached : undefined}
      onClick={openNew}
    >
      <Plus size={14} aria-hidden="true" />
      {userTexts.newUser}
    </button>
  );

  let panel = null;
  if (adding) {
    panel = (
      <NewUserPanel
        access={access}
        servers={serverList}
        onClose={() => setAdding(false)}
        onAdded={(userId) => {
          void users.reload();
          selection.select(userId);
          setAdding(false);
        }}
      />
    );
  } else if (selected) {
    panel = (
      <UserPanel
        key={selected.id}
        user={selected}
        access={access}
        servers={serverList}
        reload={users.reload}
        onClose={selection.clear}
      />
    );
  }

  return (
    <>
      <PageHeader title={signInTexts.screenTitle} status={loaded ? planStatus(extra, maxUsers) : userTexts.loading} actions={newUserButton} />
      <div className="page-body users-page">
        <ListWithPanel
          panelWidth={400}
          panelKey={adding ? 'new' : (selected?.id ?? null)}
          panel={panel}
          list={
            <div className="panel users-list">
              <LoadedView loaded={users} placeholder={<UsersTable users={undefined} me={me} selectedId={null} onToggle={() => undefined} />}>
                {(list) =>
                  list.some((user) => !user.owner) ? (
                    <UsersTable
                      users={list}
                      me={me}
                      selectedId={selected?.id ?? null}
                      onToggle={(userId) => {
                        setAdding(false);
                        selection.toggle(userId);
                      }}
                    />
                  ) : (
                    <EmptyState
                      title={userTexts.emptyTitle}
                      text={userTexts.emptyText + (full ? userTexts.emptyNoPlace : '')}
                      action={full ? undefined : newUserButton}
                    />
                  )
                }
              </LoadedView>
            </div>
          }
        />
        <div className="panel">
          <SignInsSection owner={access.owner} />
          {access.owner && <ChangesSection />}
        </div>
      </div>
    </>
  );
}
