import { useState } from 'react';
import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { ListRow } from '../../core/blocks/ListRow.tsx';
import { LogsLink } from '../../core/blocks/LogsLink.tsx';
import { LeaveQuestion } from '../../core/blocks/LeaveQuestion.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { Section } from '../../core/blocks/Section.tsx';
import { servicePath } from '../../core/service-path.ts';
import { useLeaveGuard } from '../../core/use-leave-guard.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import { eventScopeNote, useEventEditRights } from '../../shared/event-kit/event-edit-rights.ts';
import { relativeTime } from '../../shared/event-kit/relative-time.ts';
import { useEventsFeed } from '../../shared/event-kit/use-events-feed.ts';
import { HuntEditor } from './HuntEditor.tsx';
import { HuntRuns } from './HuntRuns.tsx';
import { draftOf, huntBody, huntBodyText, huntsPath, huntTexts, newHunt, runsOf, type Hunt, type HuntDraft, type HuntsFeed } from './hunt-form.ts';
import '../event-layout.css';
import '../event-screens.css';

interface OpenHunt {
  id: string | null;
  draft: HuntDraft;
  /** The hunt body as last loaded or saved, as JSON text; empty for a hunt not yet created. */
  savedText: string;
  /** Bumped on every open, so the editor starts afresh (no delete asked). */
  generation: number;
}

/** Scavenger hunts: the account's hunts on the left, one at a time in the editor, with its recent runs. */
export function HuntsScreen() {
  const feed = useEventsFeed<HuntsFeed>();
  const rights = useEventEditRights();
  const actions = useServiceAction(feed.reload);
  const [open, setOpen] = useState<OpenHunt | null>(null);
  const [status, setStatus] = useState<string | null>(null);

  const changed = open !== null && huntBodyText(open.draft) !== open.savedText;
  const leaving = useLeaveGuard(changed && rights.canEdit);
  const data = feed.data;
  const hunts = data?.hunts;
  const servers = data?.servers ?? [];
  const mayCreate = rights.canEdit && servers.length > 0;

  const show = (hunt: Hunt | null) => {
    setStatus(null);
    setOpen((previous) => {
      const generation = (previous?.generation ?? 0) + 1;
      if (hunt === null) return { id: null, draft: newHunt(servers[0]?.id ?? ''), savedText: '', generation };
      const draft = draftOf(hunt);
      return { id: hunt.id, draft, savedText: huntBodyText(draft), generation };
    });
  };
  const clearErrors = () => {
    feed.setError(null);
    actions.clearError();
  };

  const save = () => {
    if (!open) return;
    clearErrors();
    const path = open.id === null ? huntsPath : servicePath`/account/hunts/${open.id}`;
    actions.run<Hunt>('save', open.id === null ? 'POST' : 'PATCH', path, huntBody(open.draft)).then(
      (answer) => {
        if (!answer) return;
        const draft = draftOf(answer);
        setOpen((previous) => (previous === null ? previous : { ...previous, id: answer.id, draft, savedText: huntBodyText(draft) }));
      },
      // The banner says why; the editor keeps the hunt as typed.
      () => undefined,
    );
  };
  const run = () => {
    if (!open || open.id === null) return;
    clearErrors();
    setStatus(null);
    actions.run('run', 'POST', servicePath`/account/hunts/${open.id}/run`, {}).then(
      () => setStatus(huntTexts.sent),
      // A refused run still shows the latest runs.
      () => void feed.reload(),
    );
  };
  const remove = () => {
    if (!open || open.id === null) return Promise.resolve();
    clearErrors();
    return actions.run('delete', 'DELETE', servicePath`/account/hunts/${open.id}`).then(
      () => setOpen(null),
      () => undefined,
    );
  };

  const error = feed.error ?? actions.error;
  const newButton = (
    <button type="button" className="button button-primary" onClick={() => show(null)}>
      New hunt
    </button>
  );
  const listed = open?.id ? hunts?.find((hunt) => hunt.id === open.id) : undefined;
  const nextRun = listed?.enabled === true && listed.nextRunAt !== undefined ? `Next run ${relativeTime(listed.nextRunAt)}` : null;
  const serverName = (id: string) => servers.find((server) => server.id === id)?.name ?? 'Unknown server';

  const emptyText = data === undefined
    ? 'Loading…'
    : servers.length === 0
      ? 'Add a server first: a hunt runs on one server, with that server\'s bot.'
      : hunts?.length === 0
        ? 'Pick a server, a loot pool and a few areas players should search, then switch it on or run it once to try it.'
        : 'Choose a hunt on the left to see or change it.';

  return (
    <div className="page-body hunts-screen">
      <PageHeader title={huntTexts.title} status={huntTexts.status} actions={mayCreate && newButton} />
      {error !== null && (
        <ErrorBanner
          message={error}
          retry={() => {
            clearErrors();
            void feed.reload();
          }}
        />
      )}
      {rights.scoped && <p className="events-scope-note">{eventScopeNote}</p>}
      {leaving.destination !== null && <LeaveQuestion onStay={leaving.stay} onLeave={leaving.leave} />}
      <div className="events-columns">
        <div className="panel events-list-column" role="group" aria-label="Hunts">
          {hunts === undefined ? (
            <p className="events-list-empty">Loading…</p>
          ) : hunts.length === 0 ? (
            <p className="events-list-empty">No hunts yet.</p>
          ) : (
            hunts.map((hunt) => (
              <ListRow
                key={hunt.id}
                title={hunt.name}
                secondLine={`${serverName(hunt.serverId)}, ${hunt.kind === 'purlovia' ? 'Purlovia' : 'storage box'}`}
                off={!hunt.enabled}
                active={hunt.id === open?.id}
                onPress={() => (hunt.id === open?.id ? setOpen(null) : show(hunt))}
              />
            ))
          )}
        </div>
        <div className="panel events-editor-column">
          {open === null || data === undefined ? (
            <EmptyState
              title={hunts !== undefined && hunts.length > 0 ? 'Pick a hunt' : 'Set up your first hunt'}
              text={emptyText}
              action={data !== undefined && hunts?.length === 0 && mayCreate && newButton}
            />
          ) : (
            <>
              <HuntEditor
                key={open.generation}
                draft={open.draft}
                isNew={open.id === null}
                changed={changed}
                running={actions.running}
                readOnly={!rights.canEdit}
                servers={servers}
                pools={data.pools}
                nextRun={nextRun}
                onChange={(draft) => setOpen((previous) => (previous === null ? previous : { ...previous, draft }))}
                onSave={save}
                onRun={run}
                onCancel={() => setOpen(null)}
                onDelete={remove}
              />
              {status !== null && (
                <p className="events-status" role="status">
                  {status}
                </p>
              )}
              {open.id !== null && (
                <Section title="Recent runs" action={<LogsLink filter={{ types: 'event', q: open.draft.name }} />}>
                  <HuntRuns runs={runsOf(data.runs, open.id)} />
                </Section>
              )}
            </>
          )}
        </div>
      </div>
    </div>
  );
}
