import { LoaderCircle, TriangleAlert } from 'lucide-react';
import { useState } from 'react';
import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { useLiveOverview } from '../../core/live-context.ts';
import { groupedNumber } from '../../core/number-format.ts';
import type { ServerRecord } from '../../core/overview-types.ts';
import { useAccess } from '../../core/use-access.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { ShortTimeStamp } from '../../shared/ShortTimeStamp.tsx';
import {
  choiceKey,
  clearedText,
  clearsBoards,
  confirmText,
  countsList,
  mayPreview,
  pastWipeWho,
  toggleKind,
  WIPE_WORD,
  wipeHistoryPath,
  wipeKinds,
  wipePath,
  wipePreviewPath,
  wipeTexts as texts,
  type PastWipe,
  type WipeCounts,
  type WipeKind,
  type WipeRequest,
} from './wipe-form.ts';
import './wipe-screen.css';

const noServers: ServerRecord[] = [];

/** A preview and the very request it counted: the wipe sends that request, never the screen's later choice. */
interface Previewed {
  readonly key: string;
  readonly request: WipeRequest;
  readonly counts: WipeCounts;
}

/** Wipe Management: pick what and where, see the count, type the word, clear; the past wipes below. */
export function WipeScreen() {
  const gate = useAccess().gate('wipeData');
  if (!gate.holds) {
    return (
      <div className="page-body wipe-screen">
        <PageHeader title={texts.title} />
        <EmptyState title={texts.deniedTitle} text={texts.deniedText} />
      </div>
    );
  }
  return <WipeWork limited={gate.scoped} />;
}

function WipeWork({ limited }: { limited: boolean }) {
  const access = useAccess();
  const history = useServiceData<PastWipe[]>(wipeHistoryPath);
  const allServers = useLiveOverview().servers ?? noServers;
  const servers = allServers.filter((server) => access.coversServer(server.id));
  const serverName = (id: string) => allServers.find((server) => server.id === id)?.name ?? '?';
  const actions = useServiceAction();
  const busy = actions.running.size > 0;

  const [what, setWhat] = useState<WipeKind[]>([]);
  // A user limited to some servers starts with none picked and is never offered every server.
  const [serverIds, setServerIds] = useState<string[] | null>(() => (limited ? [] : null));
  const [keepSeason, setKeepSeason] = useState(true);
  const [seasonName, setSeasonName] = useState('');
  const [previewed, setPreviewed] = useState<Previewed | null>(null);
  const [typed, setTyped] = useState('');
  const [cleared, setCleared] = useState<WipeCounts | null>(null);

  const key = choiceKey(what, serverIds);
  // A preview made for another choice never shows: the count confirmed is always that of the current choice.
  const preview = previewed !== null && previewed.key === key ? previewed : null;

  const changeChoice = (nextWhat: WipeKind[], nextServers: string[] | null) => {
    setWhat(nextWhat);
    setServerIds(nextServers);
    setPreviewed(null);
    setTyped('');
  };

  const askPreview = () => {
    setCleared(null);
    const request: WipeRequest = { what, serverIds, keepSeason, seasonName };
    actions.run<WipeCounts>('preview', 'POST', wipePreviewPath, request).then(
      (counts) => setPreviewed({ key, request, counts: counts ?? {} }),
      () => undefined,
    );
  };

  const wipe = () => {
    if (preview === null) return;
    // The season options may change after the preview; the kinds and servers are those counted.
    const request: WipeRequest = { ...preview.request, keepSeason, seasonName };
    actions.run<{ counts: WipeCounts }>('wipe', 'POST', wipePath, { ...request, confirm: typed }).then(
      (answer) => {
        setCleared(answer?.counts ?? {});
        setWhat([]);
        setPreviewed(null);
        setTyped('');
        setSeasonName('');
        void history.reload();
      },
      () => undefined,
    );
  };

  return (
    <div className="page-body wipe-screen">
      <PageHeader title={texts.title} status={texts.status} />
      {actions.error !== null && <ErrorBanner message={actions.error} takeFocus />}
      {cleared !== null && (
        <p role="status" className="tinted tinted-ok wipe-cleared">
          {clearedText(cleared)}
        </p>
      )}
      <div className="wipe-columns">
        <section className="panel wipe-panel" aria-labelledby="wipe-what-title">
          <h2 id="wipe-what-title" className="wipe-panel-title">
            {texts.whatTitle}
          </h2>
          <ul className="wipe-kinds">
            {wipeKinds.map((kind) => {
              const disabled = limited && kind.wide;
              const count = preview?.counts[kind.code];
              return (
                <li key={kind.code} className={disabled ? 'wipe-kind wipe-kind-disabled' : 'wipe-kind'}>
                  <label className="check wipe-kind-check">
                    <input type="checkbox" checked={what.includes(kind.code)} disabled={disabled} onChange={() => changeChoice(toggleKind(what, kind.code), serverIds)} />
                    <span>
                      <span className="medium">{kind.label}</span>
                      {kind.wide && <span className="wipe-muted text-12"> {texts.allServersMark}</span>}
                    </span>
                  </label>
                  {count !== undefined && <span className="wipe-count">{groupedNumber(count)}</span>}
                  <div className="check-hint">{kind.text}</div>
                </li>
              );
            })}
          </ul>
        </section>
        <div className="wipe-side">
          <section className="panel wipe-panel" aria-labelledby="wipe-servers-title">
            <h2 id="wipe-servers-title" className="wipe-panel-title">
              {texts.serversTitle}
            </h2>
            <p className="wipe-muted text-12">{texts.serversNote}</p>
            <div className="wipe-servers">
              {!limited && (
                <label className="check">
                  <input type="checkbox" checked={serverIds === null} onChange={(event) => changeChoice(what, event.target.checked ? null : [])} />
                  <span>{texts.allServers}</span>
                </label>
              )}
              {serverIds !== null &&
                servers.map((server) => (
                  <label key={server.id} className="check">
                    <input
                      type="checkbox"
                      checked={serverIds.includes(server.id)}
                      onChange={(event) =>
                        changeChoice(what, event.target.checked ? [...serverIds.filter((id) => id !== server.id), server.id] : serverIds.filter((id) => id !== server.id))
                      }
                    />
                    <span>{server.name}</span>
                  </label>
                ))}
            </div>
          </section>
          {clearsBoards(what) && (
            <section className="panel wipe-panel" aria-labelledby="wipe-season-title">
              <h2 id="wipe-season-title" className="wipe-panel-title">
                {texts.seasonTitle}
              </h2>
              <div className="check-row">
                <label className="check">
                  <input type="checkbox" checked={keepSeason} onChange={(event) => setKeepSeason(event.target.checked)} />
                  <span>{texts.keepSeason}</span>
                </label>
                <div className="check-hint">{texts.keepSeasonNote}</div>
              </div>
              {keepSeason && (
                <input
                  className="text-field wipe-season-name"
                  aria-label={texts.seasonName}
                  placeholder={texts.seasonPlaceholder}
                  maxLength={64}
                  value={seasonName}
                  onChange={(event) => setSeasonName(event.target.value)}
                />
              )}
            </section>
          )}
          <section className="panel wipe-panel" aria-labelledby="wipe-clear-title">
            <h2 id="wipe-clear-title" className="wipe-panel-title">
              {texts.clearTitle}
            </h2>
            {preview === null ? (
              <button type="button" className="button button-secondary button-full" disabled={busy || !mayPreview(what, serverIds)} onClick={askPreview}>
                {actions.running.has('preview') && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
                {texts.seeWhat}
              </button>
            ) : (
              <div className="wipe-confirm">
                <p className="tinted tinted-err wipe-warning">
                  <TriangleAlert size={16} aria-hidden="true" className="wipe-warning-icon" />
                  <span>{confirmText(preview.counts, preview.request.what, preview.request.serverIds, serverName)}</span>
                </p>
                <label className="wipe-word">
                  <span className="text-12 wipe-muted">{texts.typeWord}</span>
                  <input
                    className="text-field mono"
                    aria-label={texts.typeWord}
                    autoComplete="off"
                    autoCapitalize="off"
                    spellCheck={false}
                    value={typed}
                    onChange={(event) => setTyped(event.target.value)}
                  />
                </label>
                <div className="wipe-confirm-buttons">
                  <button type="button" className="button button-danger" disabled={busy || typed !== WIPE_WORD} onClick={wipe}>
                    {actions.running.has('wipe') && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
                    {texts.clearIt}
                  </button>
                  <button
                    type="button"
                    className="button button-quiet"
                    disabled={busy}
                    onClick={() => {
                      setPreviewed(null);
                      setTyped('');
                    }}
                  >
                    {texts.back}
                  </button>
                </div>
              </div>
            )}
          </section>
        </div>
      </div>
      <section className="panel wipe-panel" aria-labelledby="wipe-past-title">
        <h2 id="wipe-past-title" className="wipe-panel-title">
          {texts.pastTitle}
        </h2>
        {history.error !== null && <ErrorBanner message={texts.historyFailed(history.error)} retry={history.retry} />}
        {history.data !== undefined && history.data.length > 0 ? (
          <ul className="wipe-past">
            {history.data.map((past) => (
              <li key={past.id} className="wipe-past-row">
                <ShortTimeStamp at={past.at} className="wipe-past-time" />
                <span>{countsList(past.what, past.counts)}</span>
                <span className="wipe-muted">{pastWipeWho(past, serverName)}</span>
              </li>
            ))}
          </ul>
        ) : (
          history.error === null && <p className="wipe-muted text-13">{texts.noneYet}</p>
        )}
      </section>
    </div>
  );
}
