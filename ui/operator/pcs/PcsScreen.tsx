import { useCallback, useEffect, useRef, useState } from 'react';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { LoadedView } from '../../core/blocks/LoadedView.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { request, type HttpMethod } from '../../core/request.ts';
import { servicePath } from '../../core/service-path.ts';
import { useSession } from '../../core/session-context.ts';
import { useLoad } from '../../core/use-service-data.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import { PcTable } from './PcTable.tsx';
import { pcHeaderStatus, splitPcs, type PcRecord } from './pc-rules.ts';
import { WaitingPcs } from './WaitingPcs.tsx';
import './pcs.css';

export const PCS_PATH = '/admin/machines';
export const pcsPollMs = 10_000;

/** The list with the local time it arrived: load samples are judged by their age then. */
interface PcList {
  readonly pcs: readonly PcRecord[];
  readonly at: number;
}

/** The one open question of the screen: removing a waiting PC or turning one off. */
export interface PcQuestion {
  readonly id: string;
  readonly kind: 'remove' | 'off';
}

/** The open rename form and the name typed so far, kept apart from the list so a reload never resets it. */
export interface PcRename {
  readonly id: string;
  readonly name: string;
}

/** PCs: approve or turn down waiting PCs; rename, watch and turn off the others. Reloads every 10 s. */
export function PcsScreen() {
  const { session } = useSession();
  const loaded = useLoad<PcList>(
    PCS_PATH,
    async (signal) => {
      if (!session) throw new Error('You are signed out.');
      const pcs = (await request<PcRecord[]>(session, 'GET', PCS_PATH, undefined, { signal })) ?? [];
      return { pcs, at: Date.now() };
    },
    { pollMs: pcsPollMs },
  );
  const actions = useServiceAction(loaded.reload);
  const [question, setQuestion] = useState<PcQuestion | null>(null);
  const [rename, setRename] = useState<PcRename | null>(null);

  // "Keep" puts the keyboard back on the button that asked, which the question had replaced.
  const askedBy = useRef<string | null>(null);
  const ask = useCallback(
    (next: PcQuestion | null) => {
      askedBy.current = next === null && question !== null ? `${question.kind}:${question.id}` : null;
      setQuestion(next);
    },
    [question],
  );
  useEffect(() => {
    const key = askedBy.current;
    if (question !== null || key === null) return;
    askedBy.current = null;
    Array.from(document.querySelectorAll<HTMLElement>('[data-pc-ask]'))
      .find((element) => element.dataset.pcAsk === key)
      ?.focus();
  }, [question]);

  // An action closes the question and the rename form of its own PC only: another PC's stay as they are.
  const act = useCallback(
    (pcId: string, method: HttpMethod, path: string, body?: unknown): Promise<void> =>
      actions.run(pcId, method, path, body).then(
        () => {
          setQuestion((open) => (open?.id === pcId ? null : open));
          setRename((open) => (open?.id === pcId ? null : open));
        },
        () => undefined,
      ),
    [actions],
  );
  const pcActions = {
    busy: (pcId: string) => actions.running.has(pcId),
    approve: (pcId: string) => act(pcId, 'POST', servicePath`/admin/machines/${pcId}/approve`),
    reject: (pcId: string) => act(pcId, 'POST', servicePath`/admin/machines/${pcId}/reject`),
    turnOff: (pcId: string) => act(pcId, 'PATCH', servicePath`/admin/machines/${pcId}`, { disabled: true }),
    rename: (pcId: string, name: string) => act(pcId, 'PATCH', servicePath`/admin/machines/${pcId}`, { name }),
  };

  const list = loaded.data?.pcs;
  const status = list === undefined && loaded.error !== null ? null : pcHeaderStatus(list);
  const retry = () => {
    actions.clearError();
    loaded.retry();
  };
  return (
    <>
      <PageHeader title="PCs" status={status} />
      <div className="page-body">
        {loaded.error === null && actions.error !== null && <ErrorBanner message={actions.error} retry={retry} takeFocus />}
        <LoadedView loaded={loaded} placeholder={<PcTable pcs={undefined} at={0} question={null} rename={null} actions={pcActions} onAsk={ask} onRename={setRename} />}>
          {({ pcs, at }) => {
            const { waiting, others } = splitPcs(pcs);
            return (
              <>
                {waiting.length > 0 && <WaitingPcs pcs={waiting} question={question} actions={pcActions} onAsk={ask} />}
                <PcTable pcs={others} at={at} question={question} rename={rename} actions={pcActions} onAsk={ask} onRename={setRename} />
              </>
            );
          }}
        </LoadedView>
      </div>
    </>
  );
}

/** What the rows do; each resolves once the action and the reload after it are done. */
export interface PcActions {
  busy: (pcId: string) => boolean;
  approve: (pcId: string) => Promise<void>;
  reject: (pcId: string) => Promise<void>;
  turnOff: (pcId: string) => Promise<void>;
  rename: (pcId: string, name: string) => Promise<void>;
}
