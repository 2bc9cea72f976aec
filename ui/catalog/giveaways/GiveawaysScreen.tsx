import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { servicePath } from '../../core/service-path.ts';
import { countPhrase } from '../../shared/event-kit/count-phrase.ts';
import { relativeTime } from '../../shared/event-kit/relative-time.ts';
import { ListBesideEditor } from '../event-screen/ListBesideEditor.tsx';
import { RecentRuns } from '../event-screen/RecentRuns.tsx';
import { useEventRecords } from '../event-screen/use-event-records.ts';
import { useRunNow } from '../event-screen/use-run-now.ts';
import { GiveawayEditor } from './GiveawayEditor.tsx';
import { GiveawayRuns } from './GiveawayRuns.tsx';
import { draftOf, giveawayBody, giveawaysPath, giveawayTexts, newGiveaway, runNowLine, runsOf, type Giveaway, type GiveawayDraft, type GiveawaysFeed } from './giveaway-form.ts';
import '../event-screens.css';
import './giveaways.css';

/** Giveaways: the account's giveaways on the left, one at a time in the editor, with its recent runs. */
export function GiveawaysScreen() {
  const { feed, rights, actions, editing, clearErrors, list, editor } = useEventRecords<GiveawaysFeed, Giveaway, GiveawayDraft>({
    collectionPath: giveawaysPath,
    recordPath: (id) => servicePath`/account/giveaways/${id}`,
    newDraft: newGiveaway,
    draftOf,
    bodyOf: giveawayBody,
    recordsOf: (data) => data.giveaways,
  });
  const { open } = editing;
  const runNow = useRunNow(open, { actions, runPath: (id) => servicePath`/account/giveaways/${id}/run`, beforeSend: clearErrors, onRefused: () => void feed.reload(), runsOf: (id) => runsOf(feed.data?.runs, id) });
  const data = feed.data;
  const giveaways = data?.giveaways;
  const servers = data?.servers ?? [];
  const mayCreate = rights.canEdit;

  const newButton = (
    <button type="button" className="button button-primary" onClick={() => editing.show(null)}>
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
      <ListBesideEditor
        {...list}
        listLabel="Giveaways"
        records={giveaways}
        noRecords="No giveaways yet."
        row={(giveaway) => ({ title: giveaway.name, secondLine: giveaway.serverIds === null ? 'All servers' : countPhrase(giveaway.serverIds.length, 'server'), off: !giveaway.enabled })}
      >
        {open === null || editor === null || data === undefined ? (
          <EmptyState
            title={giveaways !== undefined && giveaways.length > 0 ? 'Pick a giveaway' : 'Set up your first giveaway'}
            text={emptyText}
            action={data !== undefined && giveaways?.length === 0 && mayCreate && newButton}
          />
        ) : (
          <>
            <GiveawayEditor
              key={open.generation}
              {...editor}
              servers={servers}
              pools={data.pools}
              nextRun={nextRun}
              onRun={() => runNow.run(runNowLine(null, open.draft.openMinutes), (run) => runNowLine(run, open.draft.openMinutes))}
            />
            <RecentRuns status={runNow.status} open={open}>
              {(id) => <GiveawayRuns runs={runsOf(data.runs, id)} servers={servers} />}
            </RecentRuns>
          </>
        )}
      </ListBesideEditor>
    </div>
  );
}
