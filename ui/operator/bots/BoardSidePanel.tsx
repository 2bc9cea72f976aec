import { memo, useId, useState, type ReactNode, type Ref } from 'react';
import { LoadedView } from '../../core/blocks/LoadedView.tsx';
import { SidePanel } from '../../core/blocks/SidePanel.tsx';
import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import { inGameStateText, shortBotId } from '../../core/bot-status.ts';
import { request } from '../../core/request.ts';
import { servicePath, withQuery } from '../../core/service-path.ts';
import { useSession } from '../../core/session-context.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import { useLoad } from '../../core/use-service-data.ts';
import { BotControls } from '../../shared/BotControls.tsx';
import type { AccountEntry } from '../accounts-list.ts';
import { customerChoices, serverChoices, type Choice } from './board-choices.ts';
import { uptimeText, type BoardRow } from './board-rows.ts';
import type { BotEvent, CustomerServer } from './board-types.ts';
import { BotLog, LOG_PAGE } from './BotLog.tsx';
import { ConfirmStrip } from './ConfirmStrip.tsx';

export const noServersText = 'This customer has no servers yet; they appear once they link Nitrado.';

function Fact({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="board-fact">
      <dt>{label}</dt>
      <dd>{children}</dd>
    </div>
  );
}

function Picker({ label, value, choices, disabled, onChange }: { label: string; value: string; choices: readonly Choice[]; disabled: boolean; onChange: (value: string) => void }) {
  const id = useId();
  return (
    <div className="board-picker">
      <label htmlFor={id} className="board-picker-label">
        {label}
      </label>
      <select id={id} className="select" value={value} disabled={disabled} onChange={(event) => onChange(event.target.value)}>
        {choices.map((choice) => (
          <option key={choice.value} value={choice.value} disabled={choice.disabled}>
            {choice.label}
          </option>
        ))}
      </select>
    </div>
  );
}

/** Older pages of the log, kept with the first page they follow: a new first page drops them. */
interface OlderPages {
  readonly after: readonly BotEvent[] | undefined;
  readonly events: readonly BotEvent[];
  readonly lastPage: number;
}

/**
 * One bot in detail: its facts, its customer and server, its controls and its log. Built fresh for each bot. Every
 * change reloads the board and then the log; a failure stands in the red strip at the top. Drawn again only when
 * something it shows changes, not for every live change of the board.
 */
export const BoardSidePanel = memo(function BoardSidePanel({
  row,
  accounts,
  reloadBoard,
  panelRef,
  onClose,
}: {
  row: BoardRow;
  accounts: readonly AccountEntry[];
  reloadBoard: () => Promise<void>;
  panelRef?: Ref<HTMLElement>;
  onClose: () => void;
}) {
  const { session } = useSession();
  const { record, status } = row;
  const botPath = servicePath`/admin/instances/${record.id}`;
  const eventsPath = servicePath`/admin/instances/${record.id}/events`;

  // Loaded again whenever a board load brings another customer or server for the bot.
  const serversPath = record.accountId === null ? null : servicePath`/admin/accounts/${record.accountId}/servers`;
  const servers = useLoad<readonly CustomerServer[]>(
    serversPath === null ? null : `${serversPath}#${record.serverId ?? ''}`,
    async (signal) => {
      if (!session || serversPath === null) throw new Error('You are signed out.');
      return (await request<CustomerServer[]>(session, 'GET', serversPath, undefined, { signal })) ?? [];
    },
    { keepWhileLoading: true },
  );

  // The first page again whenever a board load brings another state, server or customer for the bot.
  const log = useLoad<readonly BotEvent[]>(
    `${eventsPath}#${record.state}|${record.serverId ?? ''}|${record.accountId ?? ''}`,
    async (signal) => {
      if (!session) throw new Error('You are signed out.');
      return (await request<BotEvent[]>(session, 'GET', withQuery(eventsPath, { limit: LOG_PAGE }), undefined, { signal })) ?? [];
    },
    { keepWhileLoading: true },
  );
  const [older, setOlder] = useState<OlderPages>({ after: undefined, events: [], lastPage: 0 });
  const olderPages = older.after === log.data ? older : { after: log.data, events: [], lastPage: log.data?.length ?? 0 };
  const events = log.data === undefined ? undefined : [...log.data, ...olderPages.events];
  const paging = useServiceAction();

  const actions = useServiceAction(async () => {
    await reloadBoard();
    await log.reload();
  });
  const changing = actions.running.size > 0;
  const [pendingCustomer, setPendingCustomer] = useState<string | null>(null);

  const change = (name: string, body: unknown) => actions.run(name, 'PATCH', botPath, body);
  const chooseCustomer = (accountId: string) => {
    if (accountId === (record.accountId ?? '')) return;
    // Taking a bot from a customer closes its game: asked first. A bot from the pool goes at once.
    if (record.accountId !== null) setPendingCustomer(accountId);
    else void change('customer', { accountId }).catch(() => undefined);
  };
  const confirmCustomer = () => {
    if (pendingCustomer === null) return;
    change('customer', { accountId: pendingCustomer === '' ? null : pendingCustomer }).then(
      () => setPendingCustomer(null),
      () => undefined,
    );
  };
  const chooseServer = (serverId: string) => {
    const body = serverId === '' ? { accountId: record.accountId, serverId: null } : { serverId };
    void change('server', body).catch(() => undefined);
  };
  const loadOlder = () => {
    const last = events?.at(-1);
    if (!last) return;
    const base = log.data;
    paging.run<BotEvent[]>('older', 'GET', withQuery(eventsPath, { limit: LOG_PAGE, before: last.id })).then(
      (page) => {
        const got = page ?? [];
        setOlder((current) => {
          const kept = current.after === base ? current.events : [];
          return { after: base, events: [...kept, ...got], lastPage: got.length };
        });
      },
      () => undefined,
    );
  };

  const customerName = record.account ?? '';
  const pendingName = accounts.find((account) => account.id === pendingCustomer)?.name ?? '';
  const detailTone = status.tone === 'err' ? 'tone-text-err' : undefined;
  const uptime = uptimeText(record.uptime7d);

  return (
    <SidePanel
      ref={panelRef}
      title={
        <>
          {record.windowsUser}
          <span className="board-panel-title-pc"> on {record.machine}</span>
        </>
      }
      error={actions.error ?? paging.error ?? log.error}
      onClose={onClose}
    >
      <div className="board-panel-part">
        <dl className="board-facts">
          <Fact label="State">
            <StatusBadge {...status} />
          </Fact>
          <Fact label="In game">{inGameStateText(row.spawn) ?? '—'}</Fact>
          <Fact label="Players">{row.playerCount ?? '—'}</Fact>
          <Fact label="PC">{row.connected ? 'Connected' : 'Not connected'}</Fact>
          {row.detail !== null && (
            <Fact label="Detail">
              <span className={detailTone}>{row.detail}</span>
            </Fact>
          )}
          <Fact label="Uptime, 7 d">{uptime ?? <span className="muted">—</span>}</Fact>
          <Fact label="Crashes, 24 h">
            <span className={record.crashes24h !== 0 ? 'tone-text-err' : undefined}>{record.crashes24h}</span>
          </Fact>
          <Fact label="Bot id">
            <span className="mono text-12">{record.id}</span>
          </Fact>
        </dl>
      </div>
      <div className="board-panel-part board-panel-manage">
        <Picker label="Customer" value={record.accountId ?? ''} choices={customerChoices(accounts)} disabled={changing} onChange={chooseCustomer} />
        {pendingCustomer !== null && (
          <ConfirmStrip
            question={
              pendingCustomer === ''
                ? `Take it back from ${customerName}? Its game closes.`
                : `Move it from ${customerName} to ${pendingName}? Its game closes.`
            }
            label={pendingCustomer === '' ? 'Take back' : 'Move'}
            disabled={changing}
            onKeep={() => setPendingCustomer(null)}
            onConfirm={confirmCustomer}
          />
        )}
        {record.accountId !== null && (
          <LoadedView loaded={servers} placeholder={<Picker label="Server" value={record.serverId ?? ''} choices={serverChoices([], record.id)} disabled onChange={() => undefined} />}>
            {(list) => (
              <>
                <Picker label="Server" value={record.serverId ?? ''} choices={serverChoices(list, record.id)} disabled={changing} onChange={chooseServer} />
                {list.length === 0 && <p className="text-12 muted board-panel-text">{noServersText}</p>}
              </>
            )}
          </LoadedView>
        )}
        {record.accountId !== null && (
          <BotControls
            operator
            autoJoin={record.autoJoin}
            startRequested={record.startRequested}
            hasServer={record.serverId !== null}
            state={row.state}
            connected={row.connected}
            onAutoJoin={(next) => change('auto', { autoJoin: next })}
            onAction={(action) => actions.run(action, 'POST', servicePath`/admin/instances/${record.id}/control`, { action })}
          />
        )}
      </div>
      <BotLog events={events} more={events !== undefined && olderPages.lastPage === LOG_PAGE} loadingOlder={paging.running.size > 0} onOlder={loadOlder} />
      <p className="board-panel-part text-12 muted board-panel-footer">
        Bot <span className="mono">{shortBotId(record.id)}</span> is shown to its customer by these 6 characters.
      </p>
    </SidePanel>
  );
});
