import { LoaderCircle, RefreshCw, Trash2 } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { FormField } from '../../core/blocks/FormField.tsx';
import { ListWithPanel } from '../../core/blocks/ListWithPanel.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { useLiveOverview } from '../../core/live-context.ts';
import { servicePath } from '../../core/service-path.ts';
import { useAccess } from '../../core/use-access.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { ShortTimeStamp } from '../../shared/ShortTimeStamp.tsx';
import { GameServersPanel } from './GameServersPanel.tsx';
import { MIN_TOKEN_LENGTH, linkedNotice, nitradoTexts, refreshedNotice } from './nitrado-texts.ts';
import './nitrado.css';

export interface NitradoLink {
  readonly id: string;
  readonly label: string;
  readonly last4: string;
  readonly createdAt: string;
}

/** Nitrado: the account's game servers for everyone; the owner links, reads again and removes long-life tokens. */
export function NitradoScreen() {
  const access = useAccess();
  const { servers, bots } = useLiveOverview();
  const owner = access.can('manageNitrado');
  return (
    <>
      <PageHeader title={nitradoTexts.title} status={nitradoTexts.status} />
      <div className="page-body">
        {owner ? (
          <OwnerNitrado servers={<GameServersPanel servers={servers} bots={bots} owner />} />
        ) : (
          <GameServersPanel servers={servers} bots={bots} owner={false} />
        )}
      </div>
    </>
  );
}

function OwnerNitrado({ servers }: { servers: ReactNode }) {
  const live = useLiveOverview();
  const links = useServiceData<NitradoLink[]>('/account/nitrado');
  // After a change the token list and the overview load again together, so new servers show everywhere.
  const action = useServiceAction(() => Promise.all([links.reload(), live.refresh()]));
  const [notice, setNotice] = useState<string | null>(null);
  const [label, setLabel] = useState('Main');
  const [token, setToken] = useState('');
  const [asking, setAsking] = useState<string | null>(null);
  const anyRunning = action.running.size > 0;
  const linking = action.running.has('add');
  const failure = action.error ?? links.error;

  const start = () => setNotice(null);
  const ignore = () => undefined;
  const link = () => {
    start();
    action.run<{ added: number }>('add', 'POST', '/account/nitrado', { label: label.trim(), token: token.trim() }).then((answer) => {
      setNotice(linkedNotice(answer?.added ?? 0));
      setToken('');
    }, ignore);
  };
  const refresh = (id: string) => {
    start();
    action.run<{ added: number; updated: number }>(`sync:${id}`, 'POST', servicePath`/account/nitrado/${id}/sync`).then((answer) => {
      setNotice(refreshedNotice(answer?.added ?? 0, answer?.updated ?? 0));
    }, ignore);
  };
  const remove = (id: string) => {
    start();
    action.run(`remove:${id}`, 'DELETE', servicePath`/account/nitrado/${id}`).then(() => setAsking((current) => (current === id ? null : current)), ignore);
  };

  const list = links.data ?? [];
  const side = (
    <div className="nitrado-side">
      <section className="panel nitrado-panel" aria-labelledby="nitrado-tokens-title">
        <h2 id="nitrado-tokens-title" className="nitrado-panel-title">
          {nitradoTexts.tokensTitle}
        </h2>
        {list.length === 0 ? (
          <p className="nitrado-empty">{nitradoTexts.nothingLinked}</p>
        ) : (
          <ul className="nitrado-tokens">
            {list.map((entry) => {
              const reading = action.running.has(`sync:${entry.id}`);
              const removing = action.running.has(`remove:${entry.id}`);
              return (
                <li key={entry.id} className="nitrado-token">
                  <div className="nitrado-token-text">
                    <div className="medium">{entry.label}</div>
                    <div className="nitrado-token-line">
                      {nitradoTexts.endsIn}
                      <span className="mono">{entry.last4}</span>
                      {nitradoTexts.added}
                      <ShortTimeStamp at={entry.createdAt} />
                    </div>
                  </div>
                  {asking === entry.id ? (
                    <div className="nitrado-token-buttons">
                      <button type="button" className="button button-secondary button-small" onClick={() => setAsking(null)}>
                        {nitradoTexts.keep}
                      </button>
                      <button
                        type="button"
                        className="button button-danger button-small"
                        disabled={reading || removing}
                        onClick={() => remove(entry.id)}
                      >
                        {nitradoTexts.remove}
                      </button>
                    </div>
                  ) : (
                    <div className="nitrado-token-buttons">
                      <button
                        type="button"
                        className="button button-quiet button-icon"
                        title={nitradoTexts.refreshTip}
                        aria-label={nitradoTexts.refreshName}
                        aria-busy={reading || undefined}
                        disabled={anyRunning}
                        onClick={() => refresh(entry.id)}
                      >
                        {reading ? <LoaderCircle className="spin" size={16} aria-hidden="true" /> : <RefreshCw size={16} aria-hidden="true" />}
                      </button>
                      <button
                        type="button"
                        className="button button-quiet button-icon"
                        title={nitradoTexts.removeTip}
                        aria-label={nitradoTexts.removeName}
                        disabled={reading || removing}
                        onClick={() => setAsking(entry.id)}
                      >
                        <Trash2 size={16} aria-hidden="true" />
                      </button>
                    </div>
                  )}
                </li>
              );
            })}
          </ul>
        )}
      </section>
      <section className="panel nitrado-panel" aria-labelledby="nitrado-link-title">
        <h2 id="nitrado-link-title" className="nitrado-panel-title">
          {nitradoTexts.linkTitle}
        </h2>
        <form
          className="nitrado-form"
          onSubmit={(event) => {
            event.preventDefault();
            if (!anyRunning && label.trim() !== '' && token.trim().length >= MIN_TOKEN_LENGTH) link();
          }}
        >
          <p className="nitrado-empty">{nitradoTexts.linkNote}</p>
          <FormField label={nitradoTexts.name}>
            <input className="text-field" maxLength={64} value={label} onChange={(event) => setLabel(event.target.value)} />
          </FormField>
          <FormField label={nitradoTexts.token}>
            <input
              className="text-field mono"
              type="password"
              autoComplete="off"
              spellCheck={false}
              value={token}
              onChange={(event) => setToken(event.target.value)}
            />
          </FormField>
          <button
            type="submit"
            className="button button-primary button-full"
            disabled={anyRunning || label.trim() === '' || token.trim().length < MIN_TOKEN_LENGTH}
            aria-busy={linking || undefined}
          >
            {linking && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
            {linking ? nitradoTexts.linking : nitradoTexts.link}
          </button>
        </form>
      </section>
    </div>
  );

  return (
    <>
      {notice !== null && (
        <div role="status" className="tinted tinted-ok nitrado-notice">
          {notice}
        </div>
      )}
      {failure !== null && <ErrorBanner message={failure} />}
      <ListWithPanel panelWidth={360} panel={side} list={servers} />
    </>
  );
}
