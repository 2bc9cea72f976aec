import type { PermissionKey } from '../core/access.ts';
import type { ServerRecord } from '../core/overview-types.ts';
import { permissionChoices, toggled, type ServerScope } from './user-rules.ts';
import './permission-picker.css';

export const pickerTexts = {
  whatTitle: 'What they can do',
  whatNote: 'Everyone can see their servers, bots and status. Tick what else they can change.',
  notHeld: "You don't have this yourself, so you can't give it",
  everyServerWarning: '. Only works with all servers',
  whichTitle: 'Which servers',
  allServers: 'All servers',
  allServersNote: 'Including any you add later',
  noServers: 'No servers yet. Link Nitrado to add them.',
} as const;

/** The editor of a user's permission keys and server scope, used by the new-user and the user panel. */
export function PermissionPicker({
  keys,
  scope,
  onChange,
  mayGrant,
  everyServer,
  servers,
}: {
  keys: readonly PermissionKey[];
  scope: ServerScope;
  onChange: (keys: PermissionKey[], scope: ServerScope) => void;
  /** Whether the signed-in user may tick or untick this key. */
  mayGrant: (key: PermissionKey) => boolean;
  /** The signed-in user covers every server, so may change "All servers". */
  everyServer: boolean;
  servers: readonly ServerRecord[];
}) {
  return (
    <div className="permission-picker">
      <fieldset className="permission-group">
        <legend className="permission-group-title">{pickerTexts.whatTitle}</legend>
        <p className="permission-group-note">{pickerTexts.whatNote}</p>
        {permissionChoices.map((choice) => {
          const allowed = mayGrant(choice.key);
          const ticked = keys.includes(choice.key);
          return (
            <label
              key={choice.key}
              className={allowed ? 'permission-choice' : 'permission-choice permission-choice-dimmed'}
              title={allowed ? undefined : pickerTexts.notHeld}
            >
              <input
                type="checkbox"
                checked={ticked}
                disabled={!allowed}
                onChange={(event) => onChange(toggled(keys, choice.key, event.target.checked), scope)}
              />
              <span className="permission-choice-text">
                <span className="medium">{choice.label}</span>
                <span className="permission-choice-hint">
                  {choice.hint}
                  {choice.everyServerOnly && ticked && scope !== null && (
                    <span className="tone-text-warn">{pickerTexts.everyServerWarning}</span>
                  )}
                </span>
              </span>
            </label>
          );
        })}
      </fieldset>
      <fieldset className="permission-group">
        <legend className="permission-group-title">{pickerTexts.whichTitle}</legend>
        <label className="permission-choice">
          <input
            type="checkbox"
            checked={scope === null}
            disabled={!everyServer}
            onChange={(event) => onChange([...keys], event.target.checked ? null : [])}
          />
          <span className="permission-choice-text">
            <span className="medium">{pickerTexts.allServers}</span>
            <span className="permission-choice-hint">{pickerTexts.allServersNote}</span>
          </span>
        </label>
        {scope !== null &&
          (servers.length === 0 ? (
            <p className="permission-group-note">{pickerTexts.noServers}</p>
          ) : (
            <ul className="permission-servers" aria-label="Servers">
              {servers.map((server) => (
                <li key={server.id}>
                  <label className="permission-server">
                    <input
                      type="checkbox"
                      checked={scope.includes(server.id)}
                      onChange={(event) => onChange([...keys], toggled(scope, server.id, event.target.checked))}
                    />
                    <span className="permission-server-name">{server.name}</span>
                    {server.map && <span className="permission-server-map">{server.map}</span>}
                  </label>
                </li>
              ))}
            </ul>
          ))}
      </fieldset>
    </div>
  );
}
