import { LoaderCircle, Plus } from 'lucide-react';
import { useState } from 'react';
import { FormField } from '../../core/blocks/FormField.tsx';
import { SkeletonRows } from '../../core/blocks/SkeletonRows.tsx';
import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import { TokenReveal } from '../../core/blocks/TokenReveal.tsx';
import { servicePath } from '../../core/service-path.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { eventLabel, webhookEvents, type ApiWebhook } from './api-rules.ts';

// The buttons' column fits "Test", "Resume" and "Remove…" side by side; the address gives way first.
const columns: readonly TableColumn[] = [
  { label: 'Address', minWidth: 140 },
  { label: 'Events', width: '24%' },
  { label: 'Made by', width: 110, minWidth: 80 },
  { label: 'Status', width: 104, minWidth: 96 },
  { label: 'Actions', width: 256, hiddenLabel: true },
];

function WebhookStatus({ hook }: { hook: ApiWebhook }) {
  const badge = hook.disabled
    ? <StatusBadge label="Paused" tone="idle" />
    : hook.failures > 0
      ? <StatusBadge label={`${hook.failures} failed`} tone="warn" />
      : <StatusBadge label="On" tone="ok" />;
  return <span title={hook.lastError ?? undefined}>{badge}</span>;
}

/** Outgoing webhooks: add (its secret shown once), test, pause or resume, remove. */
export function WebhooksBlock() {
  const hooks = useServiceData<ApiWebhook[]>('/account/api-webhooks');
  const action = useServiceAction(hooks.reload);
  const [success, setSuccess] = useState<string | null>(null);
  const [secret, setSecret] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const [url, setUrl] = useState('');
  const [events, setEvents] = useState<string[]>([]);
  const [removing, setRemoving] = useState<string | null>(null);
  const busy = action.running.size > 0;
  const failure = action.error ?? hooks.error;
  const ignore = () => undefined;

  const run = (name: string, method: 'POST' | 'PATCH' | 'DELETE', path: string, body?: unknown) => {
    setSuccess(null);
    return action.run<{ secret?: string }>(name, method, path, body);
  };

  return (
    <section className="panel api-block" aria-labelledby="api-webhooks-title">
      <div className="api-block-head">
        <h2 id="api-webhooks-title" className="api-block-title">Webhooks</h2>
        {!adding && (
          <button type="button" className="button button-secondary" onClick={() => setAdding(true)}>
            <Plus size={14} aria-hidden="true" />
            Add webhook
          </button>
        )}
      </div>
      <p className="api-hint api-block-note">
        We post what happens in game to these addresses, signed with each webhook's secret. One that keeps failing is paused after 20 tries in a row.
      </p>
      {failure !== null && <div role="alert" className="tinted tinted-err api-strip">{failure}</div>}
      {success !== null && <div role="status" className="tinted tinted-ok api-strip">{success}</div>}
      {secret !== null && <TokenReveal label="Signing secret" token={secret} onDone={() => setSecret(null)} />}
      {adding && (
        <form
          className="panel api-hook-form"
          onSubmit={(event) => {
            event.preventDefault();
            if (busy || url.trim() === '' || events.length === 0) return;
            run('add', 'POST', '/account/api-webhooks', { url: url.trim(), events }).then((answer) => {
              setAdding(false);
              setUrl('');
              setEvents([]);
              if (answer?.secret) setSecret(answer.secret);
            }, ignore);
          }}
        >
          <FormField label="Address" hint="https only">
            {/* The form opens for typing the address. */}
            <input className="text-field mono" autoFocus placeholder="https://your-site.example/ark-events" value={url} onChange={(event) => setUrl(event.target.value)} />
          </FormField>
          <fieldset className="api-group">
            <legend className="api-group-title">Events</legend>
            <div className="api-events">
              {webhookEvents.map((entry) => (
                <label key={entry.event} className="api-choice">
                  <input
                    type="checkbox"
                    checked={events.includes(entry.event)}
                    onChange={(event) =>
                      setEvents((current) => (event.target.checked ? [...current, entry.event] : current.filter((e) => e !== entry.event)))
                    }
                  />
                  <span>{entry.label}</span>
                </label>
              ))}
            </div>
          </fieldset>
          <div className="api-buttons">
            <button type="submit" className="button button-primary" disabled={busy || url.trim() === '' || events.length === 0}>
              {action.running.has('add') && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
              Add webhook
            </button>
            <button type="button" className="button button-secondary" onClick={() => setAdding(false)}>
              Cancel
            </button>
          </div>
        </form>
      )}
      <table className="table table-fixed">
        <TableColumns columns={columns} />
        <tbody>
          {hooks.data === undefined ? (
            <SkeletonRows columns={columns.length} rows={2} />
          ) : (
            hooks.data.map((hook) => (
              <tr key={hook.id}>
                <td className="cell-ellipsis mono" title={hook.url}>{hook.url}</td>
                <td className="cell-ellipsis">{hook.events.map(eventLabel).join(', ')}</td>
                <td className="cell-ellipsis">{hook.key ?? 'This app'}</td>
                <td><WebhookStatus hook={hook} /></td>
                <td>
                  {removing === hook.id ? (
                    <div className="api-buttons">
                      <button type="button" className="button button-secondary button-small" onClick={() => setRemoving(null)}>Keep</button>
                      <button
                        type="button"
                        className="button button-danger button-small"
                        disabled={busy}
                        onClick={() => run(`remove:${hook.id}`, 'DELETE', servicePath`/account/api-webhooks/${hook.id}`).then(() => setRemoving(null), ignore)}
                      >
                        Remove
                      </button>
                    </div>
                  ) : (
                    <div className="api-buttons">
                      <button
                        type="button"
                        className="button button-quiet button-small"
                        disabled={busy}
                        onClick={() => run(`test:${hook.id}`, 'POST', servicePath`/account/api-webhooks/${hook.id}/test`).then(() => setSuccess('Test event delivered.'), ignore)}
                      >
                        Test
                      </button>
                      <button
                        type="button"
                        className="button button-quiet button-small"
                        disabled={busy}
                        onClick={() => run(`pause:${hook.id}`, 'PATCH', servicePath`/account/api-webhooks/${hook.id}`, { disabled: !hook.disabled }).then(ignore, ignore)}
                      >
                        {hook.disabled ? 'Resume' : 'Pause'}
                      </button>
                      <button type="button" className="button button-quiet button-small" onClick={() => setRemoving(hook.id)}>Remove…</button>
                    </div>
                  )}
                </td>
              </tr>
            ))
          )}
        </tbody>
      </table>
      {hooks.data !== undefined && hooks.data.length === 0 && (
        <p className="api-empty">No webhooks. Add one to hear about joins, deliveries, points and more.</p>
      )}
    </section>
  );
}
