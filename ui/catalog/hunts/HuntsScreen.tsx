import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { servicePath } from '../../core/service-path.ts';
import { relativeTime } from '../../shared/event-kit/relative-time.ts';
import { ListBesideEditor } from '../event-screen/ListBesideEditor.tsx';
import { RecentRuns } from '../event-screen/RecentRuns.tsx';
import { useEventRecords } from '../event-screen/use-event-records.ts';
import { useRunNow } from '../event-screen/use-run-now.ts';
import { HuntEditor } from './HuntEditor.tsx';
import { HuntRuns } from './HuntRuns.tsx';
import { draftOf, huntBody, huntRunLine, huntsPath, huntTexts, newHunt, runsOf, type Hunt, type HuntDraft, type HuntsFeed } from './hunt-form.ts';
import '../event-screens.css';

/** Scavenger hunts: the account's hunts on the left, one at a time in the editor, with its recent runs. */
export function HuntsScreen() {
  const { feed, rights, actions, editing, clearErrors, list, editor } = useEventRecords<HuntsFeed, Hunt, HuntDraft>({
    collectionPath: huntsPath,
    recordPath: (id) => servicePath`/account/hunts/${id}`,
    newDraft: (data) => newHunt(data?.servers[0]?.id ?? ''),
    draftOf,
    bodyOf: huntBody,
    recordsOf: (data) => data.hunts,
  });
  const { open } = editing;
  const runNow = useRunNow(open, { actions, runPath: (id) => servicePath`/account/hunts/${id}/run`, beforeSend: clearErrors, onRefused: () => void feed.reload(), runsOf: (id) => runsOf(feed.data?.runs, id) });
  const data = feed.data;
  const hunts = data?.hunts;
  const servers = data?.servers ?? [];
  const mayCreate = rights.canEdit && servers.length > 0;

  const newButton = (
    <button type="button" className="button button-primary" onClick={() => editing.show(null)}>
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
      <ListBesideEditor
        {...list}
        listLabel="Hunts"
        records={hunts}
        noRecords="No hunts yet."
        row={(hunt) => ({ title: hunt.name, secondLine: `${serverName(hunt.serverId)}, ${hunt.kind === 'purlovia' ? 'Purlovia' : 'storage box'}`, off: !hunt.enabled })}
      >
        {open === null || editor === null || data === undefined ? (
          <EmptyState
            title={hunts !== undefined && hunts.length > 0 ? 'Pick a hunt' : 'Set up your first hunt'}
            text={emptyText}
            action={data !== undefined && hunts?.length === 0 && mayCreate && newButton}
          />
        ) : (
          <>
            <HuntEditor key={open.generation} {...editor} servers={servers} pools={data.pools} nextRun={nextRun} onRun={() => runNow.run(huntTexts.sent, huntRunLine)} />
            <RecentRuns status={runNow.status} open={open}>
              {(id) => <HuntRuns runs={runsOf(data.runs, id)} />}
            </RecentRuns>
          </>
        )}
      </ListBesideEditor>
    </div>
  );
}
