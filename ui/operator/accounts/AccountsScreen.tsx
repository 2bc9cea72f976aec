import { Plus } from 'lucide-react';
import { useState } from 'react';
import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { ListWithPanel } from '../../core/blocks/ListWithPanel.tsx';
import { LoadedView } from '../../core/blocks/LoadedView.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { useRowSelection } from '../../core/blocks/use-row-selection.ts';
import { useAccountsList } from '../accounts-list.ts';
import { activeCount, matchesSearch } from './account-rules.ts';
import { accountTexts, listStatus } from './account-texts.ts';
import { AccountPanel } from './AccountPanel.tsx';
import { SearchBox } from '../../shared/lists/SearchBox.tsx';
import { AccountsTable } from './AccountsTable.tsx';
import { NewAccountPanel } from './NewAccountPanel.tsx';
import './accounts.css';

/** The operators' customer accounts: the list with its search, a new account, and one account's panel. */
export function AccountsScreen() {
  const accounts = useAccountsList();
  const selection = useRowSelection<string>();
  const [adding, setAdding] = useState(false);
  const [search, setSearch] = useState('');
  const list = accounts.data;
  const selected = list?.find((account) => account.id === selection.selected);

  const openNew = () => {
    selection.clear();
    setAdding(true);
  };
  const newAccountButton = (
    <button type="button" className="button button-primary" onClick={openNew}>
      <Plus size={14} aria-hidden="true" />
      {accountTexts.newAccount}
    </button>
  );

  let panel = null;
  if (adding) {
    panel = (
      <NewAccountPanel
        onClose={() => setAdding(false)}
        onMade={(accountId) => {
          void accounts.reload();
          selection.select(accountId);
          setAdding(false);
        }}
      />
    );
  } else if (selected) {
    panel = <AccountPanel key={selected.id} account={selected} reload={accounts.reload} onClose={selection.clear} />;
  }

  const status = list !== undefined ? listStatus(list.length, activeCount(list)) : accounts.error === null ? accountTexts.loading : undefined;
  const table = (shown: typeof list) => (
    <AccountsTable
      accounts={shown}
      selectedId={selected?.id ?? null}
      onToggle={(accountId) => {
        setAdding(false);
        selection.toggle(accountId);
      }}
      onSelect={(accountId) => {
        setAdding(false);
        selection.select(accountId);
      }}
    />
  );

  return (
    <>
      <PageHeader title={accountTexts.title} status={status} actions={newAccountButton} />
      <div className="page-body">
        <ListWithPanel
          panelWidth={380}
          panelKey={adding ? 'new' : (selected?.id ?? null)}
          panel={panel}
          list={
            <div className="accounts-list">
              <SearchBox
                className="accounts-search"
                label={accountTexts.searchLabel}
                placeholder={accountTexts.searchPlaceholder}
                value={search}
                onChange={setSearch}
              />
              <div className="panel accounts-table-panel">
                <LoadedView loaded={accounts} placeholder={table(undefined)}>
                  {(all) =>
                    all.length === 0 ? (
                      <EmptyState title={accountTexts.emptyTitle} text={accountTexts.emptyText} action={newAccountButton} />
                    ) : (
                      table(all.filter((account) => matchesSearch(account, search)))
                    )
                  }
                </LoadedView>
              </div>
            </div>
          }
        />
      </div>
    </>
  );
}
