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
import { countPhrase } from '../../shared/event-kit/count-phrase.ts';
import { GiveawayEditor } from './GiveawayEditor.tsx';
import { GiveawayRuns } from './GiveawayRuns.tsx';
import { draftOf, giveawayBody, giveawayBodyText, giveawaysPath, giveawayTexts, newGiveaway, runsOf, type Giveaway, type GiveawayDraft, type GiveawaysFeed } from './giveaway-form.ts';
import '../event-layout.css';
import '../event-screens.css';
import './giveaways.css';

interface OpenGiveaway {
  id: string | null;
  draft: GiveawayDraft;
  /** The giveaway body as last loaded or saved, as JSON text; empty for one not yet created. */
  savedText: string;
  /** Bumped on every open, so the editor starts afresh (no delete asked). */
  generation: number;
}

/** Giveaways: the account's giveaways on the left, one at a time in the editor, with its recent runs. */
export function GiveawaysScreen() {
  const feed = useEventsFeed<GiveawaysFeed>();
  const rights = useEventEditRights();
  const actions = useServiceAction(feed.reload);
  const [open, setOpen] = useState<OpenGiveaway | null>(null);
  const [status, setStatus] = useState<string | null>(null);

  const changed = open !== null && giveawayBodyText(open.draft) !== open.savedText;
  const leaving = useLeaveGuard(changed && rights.canEdit);
  const data = feed.data;
  const giveaways = data?.giveaways;
  const servers = data?.servers ?? [];
  const mayCreate = rights.canEdit;

  const show = (giveaway: Giveaway | null) => {
    setStatus(null);
    setOpen((previous) => {
      const generation = (previous?.generation ?? 0) + 1;
      if (giveaway === null) return { id: null, draft: newGiveaway(), savedText: '', generation };
      const draft = draftOf(giveaway);
      return { id: giveaway.id, draft, savedText: giveawayBodyText(draft), generation };
    });
  };
  const clearErrors = () => {
    feed.setError(null);
    actions.clearError();
  };

  const save = () => {
    if (!open) return;
    clearErrors();
    const path = open.id === null ? giveawaysPath : servicePath`/account/giveaways/${open.id}`;
    actions.run<Giveaway>('save', open.id === null ? 'POST' : 'PATCH', path, giveawayBody(open.draft)).then(
      (answer) => {
        if (!answer) return;
        const draft = draftOf(answer);
        setOpen((previous) => (previous === null ? previous : { ...previous, id: answer.id, draft, savedText: giveawayBodyText(draft) }));
      },
      // The banner says why; the editor keeps the giveaway as typed.
      () => undefined,
    );
  };
  const run = () => {
    if (!open || open.id === null) return;
    clearErrors();
    setStatus(null);
    const minutes = open.draft.openMinutes;
    actions.run('run', 'POST', servicePath`/account/giveaways/${open.id}/run`, {}).then(
      () => setStatus(`Open now. Players have ${countPhrase(minutes, 'minute')} to type /enter.`),
      // A refused run still shows the latest runs.
      () => void feed.reload(),
    );
  };
  const remove = () => {
    if (!open || open.id === null) return Promise.resolve();
    clearErrors();
    return actions.run('delete', 'DELETE', servicePath`/account/giveaways/${open.id}`).then(
      () => setOpen(null),
      () => undefined,
    );
  };

  const error = feed.error ?? actions.error;
  const newButton = (
    <button type="button" className="button button-primary" onClick={() => show(null)}>
      New giveaway
    </button>
  );
  const listed = open?.id ? giveaways?.find((giveaway) => giveaway.id === open.id) : undefined;
  const nextRun = listed?.enabled === true && listed.nextRunAt !== undefined ? `Next run ${relativeTime(listed.nextRunAt)}` : null;

  const emptyText = data === undefined
    ? 'Loading…'
    : giveaways?.length === 0
      ? 'Pick the servers and a loot pool for the prize, then switch it on or run it once to try it.'
      : 'Choose a giveaway on the left to see or change it.';

  return (
    <div className="page-body giveaways-screen">
      <PageHeader
        title={giveawayTexts.title}
        status={
          <>
            Players type <span className="mono">/enter</span> while it&apos;s open; one of them wins, picked at random.
          </>
        }
        actions={mayCreate && newButton}
      />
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
        <div className="panel events-list-column" role="group" aria-label="Giveaways">
          {giveaways === undefined ? (
            <p className="events-list-empty">Loading…</p>
          ) : giveaways.length === 0 ? (
            <p className="events-list-empty">No giveaways yet.</p>
          ) : (
            giveaways.map((giveaway) => (
              <ListRow
                key={giveaway.id}
                title={giveaway.name}
                secondLine={giveaway.serverIds === null ? 'All servers' : countPhrase(giveaway.serverIds.length, 'server')}
                off={!giveaway.enabled}
                active={giveaway.id === open?.id}
                onPress={() => (giveaway.id === open?.id ? setOpen(null) : show(giveaway))}
              />
            ))
          )}
        </div>
        <div className="panel events-editor-column">
          {open === null || data === undefined ? (
            <EmptyState
              title={giveaways !== undefined && giveaways.length > 0 ? 'Pick a giveaway' : 'Set up your first giveaway'}
              text={emptyText}
              action={data !== undefined && giveaways?.length === 0 && mayCreate && newButton}
            />
          ) : (
            <>
              <GiveawayEditor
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
                  <GiveawayRuns runs={runsOf(data.runs, open.id)} servers={servers} />
                </Section>
              )}
            </>
          )}
        </div>
      </div>
    </div>
  );
}
