import { Plus } from 'lucide-react';
import { useState } from 'react';
import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { LoadedView } from '../../core/blocks/LoadedView.tsx';
import { LeaveQuestion } from '../../core/blocks/LeaveQuestion.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import { useLiveOverview } from '../../core/live-context.ts';
import { useOpenRequest } from '../../core/open-request.ts';
import type { ServerRecord } from '../../core/overview-types.ts';
import { versionOf } from '../../core/record-version.ts';
import { servicePath } from '../../core/service-path.ts';
import { useAccess } from '../../core/use-access.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import { useLeaveGuard } from '../../core/use-leave-guard.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { BoostEditor } from './BoostEditor.tsx';
import { boostBody, boostsPath, boostsStatus, boostSummary, boostTexts as texts, multiplierText, newBoost, type Boost } from './boost-form.ts';
import './boosts-screen.css';

const noServers: ServerRecord[] = [];

/** Points boosts: the account's boosts, one open in its editor at a time; the list follows the service every minute. */
export function BoostsScreen() {
  const loaded = useServiceData<Boost[]>(boostsPath, { pollMs: 60_000 });
  const servers = useLiveOverview().servers ?? noServers;
  const mayEdit = useAccess().gate('editEconomy').allowed;
  const [editing, setEditing] = useState<Boost | null>(null);
  // The editor's fields as opened, to tell unsaved edits from none.
  const [openedText, setOpenedText] = useState('');
  // The boost's version as opened: a save names it, so it never undoes someone else's save unseen.
  const [openedVersion, setOpenedVersion] = useState<number | undefined>(undefined);
  // Another boost asked for while the open one has unsaved edits.
  const [pending, setPending] = useState<Boost | null>(null);
  const actions = useServiceAction(loaded.reload);
  const busy = actions.running.size > 0;
  const edited = mayEdit && editing !== null && JSON.stringify(boostBody(editing)) !== openedText;
  const leaving = useLeaveGuard(edited);

  const open = (boost: Boost) => {
    actions.clearError();
    setPending(null);
    // The editor works on the boost's own fields; whether it runs now is the service's to say.
    const fields = boostBody(boost);
    setEditing({ id: boost.id, ...fields });
    setOpenedText(JSON.stringify(fields));
    setOpenedVersion(versionOf(boost));
  };
  const ask = (boost: Boost) => (edited ? setPending(boost) : open(boost));
  // The palette opens a boost through the address.
  const boosts = loaded.data;
  useOpenRequest(boosts && ((id) => boosts.find((boost) => boost.id === id)), ask);
  const change = (edit: (boost: Boost) => Boost) => setEditing((current) => (current === null ? current : edit(current)));

  const save = () => {
    if (editing === null) return;
    const body = boostBody(editing);
    const done = editing.id === null ? actions.run('save', 'POST', boostsPath, body) : actions.run('save', 'PUT', servicePath`/account/boosts/${editing.id}`, body, { version: openedVersion });
    done.then(
      () => setEditing(null),
      // The failure shows in the editor's message line.
      () => undefined,
    );
  };
  const remove = (id: string) =>
    actions.run('delete', 'DELETE', servicePath`/account/boosts/${id}`).then(
      () => setEditing(null),
      () => undefined,
    );

  const newButton = mayEdit ? (
    <button type="button" className="button button-primary" onClick={() => ask(newBoost())}>
      <Plus size={14} aria-hidden="true" />
      {texts.newBoost}
    </button>
  ) : null;

  const editor =
    editing === null ? null : (
      <BoostEditor
        boost={editing}
        onChange={change}
        servers={servers}
        busy={busy}
        failure={actions.error}
        onSave={save}
        onCancel={() => setEditing(null)}
        onDelete={() => remove(editing.id ?? '')}
      />
    );
  const serverName = (id: string) => servers.find((server) => server.id === id)?.name ?? '?';

  return (
    <div className="page-body boosts-screen">
      <PageHeader title={texts.title} status={boostsStatus(loaded.data)} actions={newButton} />
      {(leaving.destination !== null || pending !== null) && (
        <LeaveQuestion
          onStay={() => {
            setPending(null);
            leaving.stay();
          }}
          onLeave={() => (pending !== null ? open(pending) : leaving.leave())}
        />
      )}
      <LoadedView loaded={loaded} placeholder={null}>
        {() => null}
      </LoadedView>
      <div className="panel boosts-panel">
        {editing !== null && editing.id === null && editor}
        {loaded.data === undefined ? (
          <p className="boost-muted boosts-loading">{texts.loading}</p>
        ) : loaded.data.length === 0 && editing === null ? (
          <EmptyState title={texts.emptyTitle} text={texts.emptyText} action={newButton} />
        ) : (
          <ul className="boosts-list" aria-label={texts.title}>
            {loaded.data.map((boost) => {
              if (editing !== null && editing.id === boost.id) return <li key={boost.id}>{editor}</li>;
              const where = boost.serverIds === null ? '' : `, on ${boost.serverIds.map(serverName).join(', ')}`;
              const row = (
                <>
                  <span className="boost-multiplier">{multiplierText(boost.multiplier)}</span>
                  <span className="boost-text">
                    <span className="boost-name">{boost.name}</span>
                    <span className="boost-muted">{boostSummary(boost) + where}</span>
                  </span>
                  {!boost.enabled ? (
                    <StatusBadge label={texts.off} tone="idle" />
                  ) : boost.activeNow === true ? (
                    <StatusBadge label={texts.onNow} tone="ok" />
                  ) : (
                    <StatusBadge label={texts.waiting} tone="idle" />
                  )}
                </>
              );
              return (
                <li key={boost.id}>
                  {mayEdit ? (
                    <button type="button" className="boost-row" onClick={() => ask(boost)}>
                      {row}
                    </button>
                  ) : (
                    <div className="boost-row">{row}</div>
                  )}
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </div>
  );
}
