import { useState } from 'react';
import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { ListRow } from '../../core/blocks/ListRow.tsx';
import { LeaveQuestion } from '../../core/blocks/LeaveQuestion.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { servicePath } from '../../core/service-path.ts';
import { useLeaveGuard } from '../../core/use-leave-guard.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import type { Catalog } from '../../shared/catalog/catalog-types.ts';
import { loadCatalog } from '../../shared/catalog/load-catalog.ts';
import { useCatalog } from '../../shared/catalog/use-catalog.ts';
import { countPhrase } from '../../shared/event-kit/count-phrase.ts';
import { eventScopeNote, useEventEditRights } from '../../shared/event-kit/event-edit-rights.ts';
import { useEventsFeed } from '../../shared/event-kit/use-events-feed.ts';
import { PoolEditor } from './PoolEditor.tsx';
import { draftOf, lootPoolsPath, poolBody, poolBodyText, poolTexts, usedBy, type LootPool, type PoolDraft, type PoolsFeed } from './pool-form.ts';
import '../event-layout.css';
import './loot-pools.css';

interface OpenPool {
  id: string | null;
  draft: PoolDraft;
  /** The pool body as last loaded or saved, as JSON text; empty for a pool not yet created. */
  savedText: string;
  /** Bumped on every open, so the editor starts afresh (no picker, no delete asked). */
  generation: number;
}

/** Loot pools: the account's pools on the left, one pool at a time in the editor on the right. */
export function LootPoolsScreen({ catalogLoader = loadCatalog }: { catalogLoader?: () => Promise<Catalog> }) {
  const feed = useEventsFeed<PoolsFeed>();
  const catalog = useCatalog(catalogLoader);
  const rights = useEventEditRights();
  const actions = useServiceAction(feed.reload);
  const [open, setOpen] = useState<OpenPool | null>(null);

  const changed = open !== null && poolBodyText(open.draft) !== open.savedText;
  const leaving = useLeaveGuard(changed && rights.canEdit);
  const busy = actions.running.size > 0;
  const pools = feed.data?.pools;

  const show = (pool: LootPool | null) => {
    setOpen((previous) => {
      const generation = (previous?.generation ?? 0) + 1;
      if (pool === null) return { id: null, draft: { name: '', entries: [] }, savedText: '', generation };
      const draft = draftOf(pool);
      return { id: pool.id, draft, savedText: poolBodyText(draft), generation };
    });
  };
  const clearErrors = () => {
    feed.setError(null);
    actions.clearError();
  };

  const save = () => {
    if (!open) return;
    clearErrors();
    const path = open.id === null ? lootPoolsPath : servicePath`/account/loot-pools/${open.id}`;
    actions.run<LootPool>('save', open.id === null ? 'POST' : 'PATCH', path, poolBody(open.draft)).then(
      (answer) => {
        if (!answer) return;
        const draft = draftOf(answer);
        setOpen((previous) => (previous === null ? previous : { ...previous, id: answer.id, draft, savedText: poolBodyText(draft) }));
      },
      // The banner says why; the editor keeps the pool as typed.
      () => undefined,
    );
  };
  const remove = () => {
    if (!open || open.id === null) return Promise.resolve();
    clearErrors();
    return actions.run('delete', 'DELETE', servicePath`/account/loot-pools/${open.id}`).then(
      () => setOpen(null),
      () => undefined,
    );
  };

  const error = feed.error ?? catalog.error ?? actions.error;
  const newButton = (
    <button type="button" className="button button-primary" onClick={() => show(null)}>
      {poolTexts.newPool}
    </button>
  );

  return (
    <div className="page-body loot-pools-screen">
      <PageHeader title={poolTexts.title} status={poolTexts.status} actions={rights.canEdit && newButton} />
      {error !== null && (
        <ErrorBanner
          message={error}
          retry={() => {
            clearErrors();
            if (catalog.error !== null) catalog.retry();
            void feed.reload();
          }}
        />
      )}
      {rights.scoped && <p className="events-scope-note">{eventScopeNote}</p>}
      {leaving.destination !== null && <LeaveQuestion onStay={leaving.stay} onLeave={leaving.leave} />}
      <div className="events-columns">
        <div className="panel events-list-column" role="group" aria-label="Loot pools">
          {pools === undefined ? (
            <p className="events-list-empty">Loading…</p>
          ) : pools.length === 0 ? (
            <p className="events-list-empty">No pools yet.</p>
          ) : (
            pools.map((pool) => (
              <ListRow
                key={pool.id}
                title={pool.name}
                secondLine={countPhrase(pool.entries.length, 'entry', 'entries')}
                active={pool.id === open?.id}
                onPress={() => (pool.id === open?.id ? setOpen(null) : show(pool))}
              />
            ))
          )}
        </div>
        <div className="panel events-editor-column">
          {open === null ? (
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
            <PoolEditor
              key={open.generation}
              draft={open.draft}
              isNew={open.id === null}
              changed={changed}
              busy={busy}
              readOnly={!rights.canEdit}
              usedBy={usedBy(feed.data, open.id)}
              catalog={catalog.data}
              onChange={(draft) => setOpen((previous) => (previous === null ? previous : { ...previous, draft }))}
              onSave={save}
              onCancel={() => setOpen(null)}
              onDelete={remove}
            />
          )}
        </div>
      </div>
    </div>
  );
}
