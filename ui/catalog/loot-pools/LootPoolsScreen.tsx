import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { servicePath } from '../../core/service-path.ts';
import type { Catalog } from '../../shared/catalog/catalog-types.ts';
import { loadCatalog } from '../../shared/catalog/load-catalog.ts';
import { useCatalog } from '../../shared/catalog/use-catalog.ts';
import { countPhrase } from '../../shared/event-kit/count-phrase.ts';
import { ListBesideEditor } from '../event-screen/ListBesideEditor.tsx';
import { useEventRecords } from '../event-screen/use-event-records.ts';
import { PoolEditor } from './PoolEditor.tsx';
import { draftOf, lootPoolsPath, poolBody, poolTexts, usedBy, type LootPool, type PoolDraft, type PoolsFeed } from './pool-form.ts';
import './loot-pools.css';

/** Loot pools: the account's pools on the left, one pool at a time in the editor on the right. */
export function LootPoolsScreen({ catalogLoader = loadCatalog }: { catalogLoader?: () => Promise<Catalog> }) {
  const { feed, rights, actions, editing, list, editor } = useEventRecords<PoolsFeed, LootPool, PoolDraft>({
    collectionPath: lootPoolsPath,
    recordPath: (id) => servicePath`/account/loot-pools/${id}`,
    newDraft: () => ({ name: '', entries: [] }),
    draftOf,
    bodyOf: poolBody,
    recordsOf: (data) => data.pools,
  });
  const catalog = useCatalog(catalogLoader);
  const { open } = editing;
  const pools = feed.data?.pools;

  const newButton = (
    <button type="button" className="button button-primary" onClick={() => editing.show(null)}>
      {poolTexts.newPool}
    </button>
  );

  return (
    <div className="page-body loot-pools-screen">
      <PageHeader title={poolTexts.title} status={poolTexts.status} actions={rights.canEdit && newButton} />
      <ListBesideEditor
        {...list}
        error={feed.error ?? catalog.error ?? actions.error}
        errorTakesFocus={feed.error === null && catalog.error === null && actions.error !== null}
        onRetry={() => {
          if (catalog.error !== null) catalog.retry();
          list.onRetry();
        }}
        listLabel="Loot pools"
        records={pools}
        noRecords="No pools yet."
        row={(pool) => ({ title: pool.name, secondLine: countPhrase(pool.entries.length, 'entry', 'entries') })}
      >
        {open === null || editor === null ? (
          pools !== undefined && pools.length > 0 ? (
            <EmptyState title="Pick a pool" text="Choose a pool on the left to see or change what's in it." />
          ) : (
            <EmptyState
              title="Make your first loot pool"
              text="A pool is the loot an event picks from: ingots, a flak set, a saddle. Hunts and giveaways each pick a few entries at random."
              action={rights.canEdit && newButton}
            />
          )
        ) : (
          <PoolEditor key={open.generation} {...editor} usedBy={usedBy(feed.data, open.id)} catalog={catalog.data} />
        )}
      </ListBesideEditor>
    </div>
  );
}
