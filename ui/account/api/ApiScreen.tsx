import { Plus } from 'lucide-react';
import { useEffect, useState } from 'react';
import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { ListWithPanel } from '../../core/blocks/ListWithPanel.tsx';
import { LoadedView } from '../../core/blocks/LoadedView.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { SidePanel } from '../../core/blocks/SidePanel.tsx';
import { SkeletonRows } from '../../core/blocks/SkeletonRows.tsx';
import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import { TokenReveal } from '../../core/blocks/TokenReveal.tsx';
import { useRowSelection } from '../../core/blocks/use-row-selection.ts';
import { useLiveOverview } from '../../core/live-context.ts';
import { useSession } from '../../core/session-context.ts';
import { useAccess } from '../../core/use-access.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { ApiKeyPanel } from './ApiKeyPanel.tsx';
import { CallsBlock } from './CallsBlock.tsx';
import { WebhooksBlock } from './WebhooksBlock.tsx';
import { KEY_LIMIT, canText, dateTimeText, serversText, type ApiKey } from './api-rules.ts';
import './api.css';

/** API: keys, outgoing webhooks and the call log, for the account owner only. */
export function ApiScreen() {
  const access = useAccess();
  if (!access.can('manageApi')) {
    return (
      <>
        <PageHeader title="API" />
        <div className="page-body">
          <EmptyState title="Only the account owner can manage the API" text="Ask the owner if you need a key for a website or Discord bot." />
        </div>
      </>
    );
  }
  return <OwnerApi />;
}

interface MadeKey {
  readonly id: string;
  readonly name: string;
  readonly token: string;
}

const keyColumns: readonly TableColumn[] = [
  { label: 'Key', minWidth: 120 },
  { label: 'Can', width: '24%' },
  { label: 'Servers', width: 90, minWidth: 64 },
  { label: 'Last used', width: 170, minWidth: 96 },
  { label: 'Status', width: 100, minWidth: 80 },
];

function KeyRows({ keys, chosen, onChoose }: { keys: readonly ApiKey[] | undefined; chosen: string | null; onChoose: (id: string) => void }) {
  return (
    <table className="table table-fixed">
      <TableColumns columns={keyColumns} />
      <tbody>
        {keys === undefined ? (
          <SkeletonRows columns={keyColumns.length} rows={2} />
        ) : (
          keys.map((key) => (
            <tr
              key={key.id}
              className="row-clickable"
              tabIndex={0}
              aria-selected={key.id === chosen}
              onClick={() => onChoose(key.id)}
              onKeyDown={(event) => {
                if (event.key === 'Enter' && event.target === event.currentTarget) onChoose(key.id);
              }}
            >
              <td className="cell-ellipsis">
                <span className="medium">{key.name}</span> <span className="mono muted">{key.prefix}…</span>
              </td>
              <td className="cell-ellipsis">{canText(key.scopes)}</td>
              <td>{serversText(key.serverIds)}</td>
              <td title={key.lastUsedIp ?? undefined}>{dateTimeText(key.lastUsedAt)}</td>
              <td>{key.disabled ? <StatusBadge label="Off" tone="idle" /> : <StatusBadge label="On" tone="ok" />}</td>
            </tr>
          ))
        )}
      </tbody>
    </table>
  );
}

function OwnerApi() {
  const { backend } = useSession();
  const { servers } = useLiveOverview();
  const keys = useServiceData<ApiKey[]>('/account/api-keys');
  const selection = useRowSelection<string>();
  const [adding, setAdding] = useState(false);
  const [made, setMade] = useState<MadeKey | null>(null);
  const [copied, setCopied] = useState(false);
  const count = keys.data?.length ?? 0;
  const full = count >= KEY_LIMIT;
  const chosen = keys.data?.find((key) => key.id === selection.selected) ?? null;
  const docs = `${backend}/docs`;
  const serverList = servers ?? [];

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(timer);
  }, [copied]);

  const openNew = () => {
    selection.clear();
    setAdding(true);
  };
  const finishMade = () => {
    if (!made) return;
    void keys.reload();
    selection.select(made.id);
    setMade(null);
    setAdding(false);
  };
  const newButton = (limitApplies: boolean) => (
    <button
      type="button"
      className="button button-primary"
      disabled={limitApplies && (keys.data === undefined || full)}
      title={limitApplies && full ? `Up to ${KEY_LIMIT} keys` : undefined}
      onClick={openNew}
    >
      <Plus size={14} aria-hidden="true" />
      New key
    </button>
  );

  let panel = null;
  if (made) {
    panel = (
      <SidePanel title="Key made" onClose={finishMade}>
        <div className="api-panel-body">
          <p className="api-row-text">
            Put this in your site or bot's settings and send it as <span className="mono">Authorization: Bearer …</span>. Keep it secret: anyone with it can do what you ticked.
          </p>
          <TokenReveal label={`Key for ${made.name}`} token={made.token} onDone={finishMade} />
        </div>
      </SidePanel>
    );
  } else if (adding) {
    panel = <ApiKeyPanel apiKey={null} servers={serverList} reload={keys.reload} onClose={() => setAdding(false)} onMade={(id, name, token) => setMade({ id, name, token })} />;
  } else if (chosen) {
    panel = <ApiKeyPanel key={chosen.id} apiKey={chosen} servers={serverList} reload={keys.reload} onClose={selection.clear} onMade={() => undefined} />;
  }

  return (
    <>
      <PageHeader
        title="API"
        status={keys.data === undefined ? 'Loading…' : `${count} of ${KEY_LIMIT} keys. Your sites and bots call ${backend}/v1 with one.`}
        actions={newButton(true)}
      />
      <div className="page-body api-page">
        <ListWithPanel
          panelWidth={420}
          panelKey={made ? 'made' : adding ? 'new' : (chosen?.id ?? null)}
          panel={panel}
          list={
            <div className="panel api-keys">
              <LoadedView loaded={keys} placeholder={<KeyRows keys={undefined} chosen={null} onChoose={() => undefined} />}>
                {(list) =>
                  list.length === 0 ? (
                    <EmptyState
                      title="No keys yet"
                      text="A key lets your own website or Discord bot deliver items, dinos and kits, give points, moderate and more, without anyone typing in game. Each key only does what you tick, on the servers you pick."
                      action={newButton(false)}
                    />
                  ) : (
                    <KeyRows
                      keys={list}
                      chosen={selection.selected}
                      onChoose={(id) => {
                        setAdding(false);
                        selection.toggle(id);
                      }}
                    />
                  )
                }
              </LoadedView>
            </div>
          }
        />
        <WebhooksBlock />
        <CallsBlock servers={serverList} />
        <p className="api-docs">
          API docs for your developer: <span className="mono">{docs}</span>{' '}
          <button
            type="button"
            className="button button-quiet button-small"
            onClick={() => void navigator.clipboard?.writeText(docs).then(() => setCopied(true), () => undefined)}
          >
            {copied ? 'Copied' : 'Copy link'}
          </button>{' '}
          Keys only work on /v1; they can't sign in to this app.
        </p>
      </div>
    </>
  );
}
