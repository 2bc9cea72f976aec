import { useState } from 'react';
import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { LeaveQuestion } from '../../core/blocks/LeaveQuestion.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { useLiveOverview } from '../../core/live-context.ts';
import { useOpenRequest } from '../../core/open-request.ts';
import { useAccess } from '../../core/use-access.ts';
import { useLeaveGuard } from '../../core/use-leave-guard.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { servicePath } from '../../core/service-path.ts';
import { useCatalog } from '../../shared/catalog/use-catalog.ts';
import { useEconomyValues } from '../../shared/economy/use-economy-values.ts';
import { counted } from '../../shared/kit-item/kit-item.ts';
import { useOpenRecord } from '../event-screen/use-open-record.ts';
import { KitEditor } from './KitEditor.tsx';
import { KitList } from './KitList.tsx';
import { bodyOf, kitScopeReason, kitsPath, kitWithin, newKit, requestBody, type Kit, type KitBody } from './kit-form.ts';
import './kits-screen.css';

type Target = { kind: 'kit'; kit: Kit } | { kind: 'new' };

const noServers: never[] = [];

/** Kits: the account's kits on the left, one kit at a time in the editor on the right. */
export function KitsScreen() {
  const list = useServiceData<Kit[]>(kitsPath);
  const catalog = useCatalog();
  const { currency, pointsOn, settled: economySettled, unreadable: economyUnreadable } = useEconomyValues();
  const { servers } = useLiveOverview();
  const access = useAccess();
  const mayEdit = access.gate('editKits').allowed;
  const actions = useServiceAction(list.reload);
  const kits = list.data;
  const editing = useOpenRecord<Kit, KitBody>({
    actions,
    collectionPath: kitsPath,
    recordPath: (id) => servicePath`/account/kits/${id}`,
    newDraft: () => newKit(access.serverIds),
    draftOf: bodyOf,
    bodyOf: requestBody,
    beforeSend: actions.clearError,
    records: kits,
    reload: list.reload,
  });
  const { open, changed } = editing;
  const [pending, setPending] = useState<Target | null>(null);
  // A limited user may change only kits that stay within its own servers (the service refuses the rest).
  const outOfScope = open?.saved != null && !kitWithin(open.saved.serverIds, access.serverIds);
  const mayEditOpen = mayEdit && !outOfScope;

  const leaving = useLeaveGuard(changed && mayEditOpen);

  const show = (target: Target) => {
    actions.clearError();
    setPending(null);
    editing.show(target.kind === 'new' ? null : target.kit);
  };
  const request = (target: Target) => {
    if (changed && mayEditOpen) setPending(target);
    else show(target);
  };
  // The palette opens a kit through the address.
  useOpenRequest(kits && ((id) => kits.find((kit) => kit.id === id)), (kit) => request({ kind: 'kit', kit }));

  const costlyKitOn = kits?.some((kit) => kit.enabled && (kit.rules.cost ?? 0) > 0) ?? false;
  const usage = <span className="mono">/kit &lt;name&gt;</span>;
  const status = (
    <>
      Players type {usage} in chat to claim one{kits === undefined ? '.' : `. ${counted(kits.length, 'kit')}.`}
    </>
  );

  return (
    <div className="page-body kits-screen">
      <PageHeader
        title="Kits"
        status={status}
        actions={mayEdit && (
          <button type="button" className="button button-primary" onClick={() => request({ kind: 'new' })}>
            New kit
          </button>
        )}
      />
      {list.error !== null && <ErrorBanner message={list.error} retry={list.retry} />}
      {catalog.error !== null && <ErrorBanner message={catalog.error} retry={catalog.retry} />}
      {actions.error !== null && <ErrorBanner message={actions.error} takeFocus />}
      {pending !== null && open !== null && (
        <div className="kits-strip tinted tinted-warn" role="group" aria-label="Unsaved changes">
          <span className="kits-strip-text">/kit {open.draft.name === '' ? '(new)' : open.draft.name} has changes that aren&apos;t saved.</span>
          <button type="button" className="button button-secondary button-small" onClick={() => setPending(null)}>
            Keep editing
          </button>
          <button type="button" className="button button-danger button-small" onClick={() => show(pending)}>
            Discard them
          </button>
        </div>
      )}
      {leaving.destination !== null && <LeaveQuestion onStay={leaving.stay} onLeave={leaving.leave} />}
      {economyUnreadable && costlyKitOn && (
        <div className="kits-strip tinted tinted-warn">The economy settings could not be read, so it isn&apos;t known whether kits with a cost are free to claim.</div>
      )}
      {economySettled && !economyUnreadable && !pointsOn && costlyKitOn && (
        <div className="kits-strip tinted tinted-warn">
          {currency} are off, so kits with a cost are free to claim. Turn them on under Economy, or take the costs off.
        </div>
      )}
      <div className="kits-columns">
        <div className="panel kits-list-column">{kits === undefined ? list.error === null && <p className="kit-list-empty">Loading…</p> : <KitList kits={kits} openId={open?.id ?? null} onOpen={(kit) => request({ kind: 'kit', kit })} />}</div>
        <div className="panel kits-editor-column">
          {open === null ? (
            // Until the list is in (or after it failed to load) there is nothing to say about the kits yet.
            kits === undefined ? null : kits.length > 0 ? (
              <EmptyState title="Pick a kit" text="Choose a kit on the left to see or change what's in it." />
            ) : (
              <EmptyState
                title="Make your first kit"
                text="A kit is a set of items and dinos players claim in chat, like /kit pvp for a full flak set."
                action={mayEdit && (
                  <button type="button" className="button button-primary" onClick={() => request({ kind: 'new' })}>
                    New kit
                  </button>
                )}
              />
            )
          ) : (
            <KitEditor
              key={open.generation}
              body={open.draft}
              isNew={open.id === null}
              changed={changed}
              changedElsewhere={open.changedElsewhere}
              running={actions.running}
              readOnly={!mayEditOpen}
              readOnlyReason={mayEdit && outOfScope ? kitScopeReason(open.saved?.serverIds ?? null) : null}
              allowAllServers={access.everyServer}
              servers={(servers ?? noServers).filter((server) => access.coversServer(server.id))}
              catalog={catalog.data}
              currency={currency}
              // Unknown is not off: the editor only warns about a cost when points are known to be off.
              pointsOn={pointsOn || economyUnreadable}
              onChange={editing.edit}
              onSave={editing.save}
              onDiscard={editing.discard}
              onCancel={editing.close}
              onDelete={editing.remove}
            />
          )}
        </div>
      </div>
    </div>
  );
}
