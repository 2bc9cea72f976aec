import { useState } from 'react';
import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { LeaveQuestion } from '../../core/blocks/LeaveQuestion.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { useLive } from '../../core/live-context.ts';
import { useAccess } from '../../core/use-access.ts';
import { useLeaveGuard } from '../../core/use-leave-guard.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { servicePath } from '../../core/service-path.ts';
import { useCatalog } from '../../shared/catalog/use-catalog.ts';
import { useEconomyValues } from '../../shared/economy/use-economy-values.ts';
import { counted } from '../../shared/kit-item/kit-item.ts';
import { KitEditor } from './KitEditor.tsx';
import { KitList } from './KitList.tsx';
import { bodyOf, bodyText, kitsPath, newKit, requestBody, type Kit, type KitBody } from './kit-form.ts';
import './kits-screen.css';

interface OpenKit {
  id: string | null;
  body: KitBody;
  /** The body as last loaded or saved, as JSON text; empty for a kit not yet created. */
  savedText: string;
  /** Bumped on every open, so the editor starts afresh (pickers closed, no delete asked). */
  generation: number;
}

type Target = { kind: 'kit'; kit: Kit } | { kind: 'new' };

const noServers: never[] = [];

/** Kits: the account's kits on the left, one kit at a time in the editor on the right. */
export function KitsScreen() {
  const list = useServiceData<Kit[]>(kitsPath);
  const catalog = useCatalog();
  const { currency, pointsOn, settled: economySettled } = useEconomyValues();
  const { servers } = useLive();
  const access = useAccess();
  const mayEdit = access.gate('editKits').allowed;
  const actions = useServiceAction(list.reload);
  const [open, setOpen] = useState<OpenKit | null>(null);
  const [pending, setPending] = useState<Target | null>(null);

  const changed = open !== null && bodyText(open.body) !== open.savedText;
  const leaving = useLeaveGuard(changed && mayEdit);
  const busy = actions.running.has('save') || actions.running.has('delete');
  const kits = list.data;

  const show = (target: Target) => {
    actions.clearError();
    setPending(null);
    setOpen((previous) => {
      const generation = (previous?.generation ?? 0) + 1;
      if (target.kind === 'new') return { id: null, body: newKit(access.serverIds), savedText: '', generation };
      const body = bodyOf(target.kit);
      return { id: target.kit.id, body, savedText: bodyText(body), generation };
    });
  };
  const request = (target: Target) => {
    if (changed && mayEdit) setPending(target);
    else show(target);
  };

  const save = () => {
    if (!open) return;
    const sent = open.body;
    const method = open.id === null ? 'POST' : 'PATCH';
    const path = open.id === null ? kitsPath : servicePath`/account/kits/${open.id}`;
    actions.run<Kit>('save', method, path, requestBody(sent)).then(
      (answer) => {
        if (!answer) return;
        const body = bodyOf(answer);
        setOpen((previous) => (previous === null ? previous : { ...previous, id: answer.id, body, savedText: bodyText(body) }));
      },
      // The page's banner says why; the editor keeps the kit as typed.
      () => undefined,
    );
  };
  const remove = () => {
    if (!open || open.id === null) return Promise.resolve();
    return actions.run('delete', 'DELETE', servicePath`/account/kits/${open.id}`).then(
      () => setOpen(null),
      () => undefined,
    );
  };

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
      {actions.error !== null && <ErrorBanner message={actions.error} />}
      {pending !== null && open !== null && (
        <div className="kits-strip tinted tinted-warn" role="group" aria-label="Unsaved changes">
          <span className="kits-strip-text">/kit {open.body.name === '' ? '(new)' : open.body.name} has changes that aren&apos;t saved.</span>
          <button type="button" className="button button-secondary button-small" onClick={() => setPending(null)}>
            Keep editing
          </button>
          <button type="button" className="button button-danger button-small" onClick={() => show(pending)}>
            Discard them
          </button>
        </div>
      )}
      {leaving.destination !== null && <LeaveQuestion onStay={leaving.stay} onLeave={leaving.leave} />}
      {economySettled && !pointsOn && costlyKitOn && (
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
              body={open.body}
              isNew={open.id === null}
              changed={changed}
              busy={busy}
              readOnly={!mayEdit}
              allowAllServers={access.everyServer}
              servers={(servers ?? noServers).filter((server) => access.coversServer(server.id))}
              catalog={catalog.data}
              currency={currency}
              pointsOn={pointsOn}
              onChange={(body) => setOpen((previous) => (previous === null ? previous : { ...previous, body }))}
              onSave={save}
              onDiscard={() => setOpen((previous) => (previous === null ? previous : { ...previous, body: JSON.parse(previous.savedText) as KitBody }))}
              onCancel={() => setOpen(null)}
              onDelete={remove}
            />
          )}
        </div>
      </div>
    </div>
  );
}
