import { LoaderCircle } from 'lucide-react';
import { useState } from 'react';
import { FormField } from '../../core/blocks/FormField.tsx';
import { InlineConfirm } from '../../core/blocks/InlineConfirm.tsx';
import { SidePanel } from '../../core/blocks/SidePanel.tsx';
import type { ServerRecord } from '../../core/overview-types.ts';
import { mayBeStale } from '../../core/record-version.ts';
import { servicePath } from '../../core/service-path.ts';
import { useEditBase } from '../../core/use-edit-base.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import { dateTimeText, holdsGroup, parseIpList, scopeGroups, toggleGroup, type ApiKey } from './api-rules.ts';

export const API_KEY_CHANGED_ELSEWHERE = 'Someone else changed this key meanwhile. Save changes puts yours over theirs; close the panel to see theirs.';

/** What a save of `key` as it stands would send. */
const bodyOf = (key: ApiKey) => ({ name: key.name, scopes: key.scopes, serverIds: key.serverIds, ipAllow: key.ipAllow });

/** The form of a new key or of a chosen one; built afresh per key, its fields keep their values across reloads. */
export function ApiKeyPanel({
  apiKey,
  servers,
  reload,
  onClose,
  onMade,
}: {
  /** null for a new key. */
  apiKey: ApiKey | null;
  servers: readonly ServerRecord[];
  reload: () => Promise<void>;
  onClose: () => void;
  onMade: (id: string, name: string, token: string) => void;
}) {
  const action = useServiceAction(apiKey ? reload : undefined);
  const [name, setName] = useState(apiKey?.name ?? '');
  const [scopes, setScopes] = useState<string[]>(() => [...(apiKey?.scopes ?? [])]);
  const [serverIds, setServerIds] = useState<string[] | null>(() => (apiKey?.serverIds ? [...apiKey.serverIds] : null));
  const [ipText, setIpText] = useState(apiKey?.ipAllow?.join(', ') ?? '');
  const busy = action.running.size > 0;
  const ready = !busy && name.trim() !== '' && (serverIds === null || serverIds.length > 0);
  const firstDangerous = scopeGroups.findIndex((group) => group.dangerous);
  const ignore = () => undefined;
  const body = { name: name.trim(), scopes, serverIds, ipAllow: parseIpList(ipText) };
  const changed = apiKey !== null && JSON.stringify(body) !== JSON.stringify(bodyOf(apiKey));
  const edits = useEditBase(apiKey?.version, changed);

  const submit = () => {
    if (apiKey) {
      const { version } = edits;
      // Refused as made from an older version: the reload brings the newer one, and the fields stay, flagged.
      action.run('save', 'PATCH', servicePath`/account/api-keys/${apiKey.id}`, body, { version }).then(ignore, (failure: unknown) => {
        if (mayBeStale(failure, version)) void reload();
      });
      return;
    }
    action.run<{ key: { id: string }; token: string }>('make', 'POST', '/account/api-keys', body).then((answer) => {
      if (answer) onMade(answer.key.id, body.name, answer.token);
    }, ignore);
  };

  return (
    <SidePanel title={apiKey ? apiKey.name : 'New key'} onClose={onClose}>
      <form
        className="api-panel-body"
        onSubmit={(event) => {
          event.preventDefault();
          if (ready) submit();
        }}
      >
        {action.error !== null && (
          <div role="alert" className="api-form-error">
            {action.error}
          </div>
        )}
        <FormField label="Name" hint="What uses it, e.g. Discord bot or Website shop">
          {/* A new key's panel opens for typing its name. */}
          <input className="text-field" maxLength={40} autoFocus={apiKey === null} value={name} onChange={(event) => setName(event.target.value)} />
        </FormField>
        <fieldset className="api-group">
          <legend className="api-group-title">What it can do</legend>
          {scopeGroups.map((group, index) => (
            <div key={group.label}>
              {index === firstDangerous && <p className="tone-text-warn api-note">Can't be undone: only tick these if you trust the code using this key</p>}
              <label className="api-choice">
                <input type="checkbox" checked={holdsGroup(scopes, group)} onChange={() => setScopes((current) => toggleGroup(current, group))} />
                <span className="api-choice-text">
                  <span>{group.label}</span>
                  <span className="api-hint">{group.hint}</span>
                </span>
              </label>
            </div>
          ))}
          <p className="api-hint">Never possible: teleports, spectator, moving or controlling the bots, or any console command of their own.</p>
        </fieldset>
        <fieldset className="api-group">
          <legend className="api-group-title">Which servers</legend>
          <label className="api-choice">
            <input type="checkbox" checked={serverIds === null} onChange={(event) => setServerIds(event.target.checked ? null : [])} />
            <span>All servers</span>
          </label>
          {serverIds !== null && (
            <ul className="api-servers" aria-label="Servers">
              {servers.map((server) => (
                <li key={server.id}>
                  <label className="api-choice">
                    <input
                      type="checkbox"
                      checked={serverIds.includes(server.id)}
                      onChange={(event) =>
                        setServerIds((current) => {
                          const list = (current ?? []).filter((id) => id !== server.id);
                          return event.target.checked ? [...list, server.id] : list;
                        })
                      }
                    />
                    <span>{server.name}</span>
                  </label>
                </li>
              ))}
            </ul>
          )}
        </fieldset>
        <details className="api-advanced" open={(apiKey?.ipAllow?.length ?? 0) > 0}>
          <summary>Advanced</summary>
          <FormField label="Only from these IP addresses" hint="Your site's or bot's server, comma separated. Empty = any.">
            <input className="text-field mono" placeholder="203.0.113.7" value={ipText} onChange={(event) => setIpText(event.target.value)} />
          </FormField>
        </details>
        {edits.changedElsewhere && (
          <p className="tinted tinted-warn" role="status">
            {API_KEY_CHANGED_ELSEWHERE}
          </p>
        )}
        <button type="submit" className="button button-primary button-full" disabled={!ready} aria-busy={busy || undefined}>
          {busy && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
          {apiKey ? 'Save changes' : 'Make key'}
        </button>
        {apiKey && (
          <>
            <div className="api-row">
              <p className="api-row-text">{apiKey.disabled ? 'Turned off: every call is refused.' : 'Turning it off refuses its calls but keeps its settings.'}</p>
              <button
                type="button"
                className="button button-secondary"
                disabled={busy}
                onClick={() => action.run('switch', 'PATCH', servicePath`/account/api-keys/${apiKey.id}`, { disabled: !apiKey.disabled }).then(ignore, ignore)}
              >
                {apiKey.disabled ? 'Turn on' : 'Turn off'}
              </button>
            </div>
            <div className="api-row">
              <p className="api-row-text">{`Made by ${apiKey.createdBy}, ${dateTimeText(apiKey.createdAt)}.`}</p>
              <InlineConfirm
                label="Revoke"
                question={`Revoke ${apiKey.name}? Anything using it stops working at once.`}
                busy={busy}
                onConfirm={() => action.run('revoke', 'DELETE', servicePath`/account/api-keys/${apiKey.id}`).then(onClose, ignore)}
                trigger={(ask) => (
                  <button type="button" className="button button-quiet" disabled={busy} onClick={ask}>
                    Revoke…
                  </button>
                )}
              />
            </div>
          </>
        )}
      </form>
    </SidePanel>
  );
}
