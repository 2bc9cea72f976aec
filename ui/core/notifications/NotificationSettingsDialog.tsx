import { useState, useSyncExternalStore } from 'react';
import { Switch } from '../blocks/Switch.tsx';
import { ModalDialog } from '../palette/ModalDialog.tsx';
import { browserPermission } from './deliver.ts';
import { attentionStates, notificationSettings, subscribeNotificationSettings, writeNotificationSettings, type NotificationSettings } from './notification-settings.ts';
import './notifications.css';

export const notificationTexts = {
  title: 'Notifications',
  device: 'These settings belong to this computer.',
  enabled: 'Desktop notifications',
  enabledHint: 'When one of your bots needs attention: its server, what happened, and a click opens the bot.',
  states: 'Tell me when a bot is',
  quiet: 'Quiet hours',
  quietHint: 'No notifications between these times.',
  fleet: 'Fleet notifications',
  fleetHint: 'PCs that disconnect and pool bots that crash, over the whole fleet.',
  allow: 'Allow in this browser',
  blocked: 'This browser blocks notifications for the program. Allow them in its site settings.',
  unsupported: "This browser can't show notifications.",
} as const;

const timeText = (minutes: number) => `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
function minutesOf(text: string): number | null {
  const match = /^(\d{2}):(\d{2})$/.exec(text);
  if (!match) return null;
  const minutes = Number(match[1]) * 60 + Number(match[2]);
  return minutes < 24 * 60 ? minutes : null;
}

/** This device's notification settings, for the account's bots or, for an operator, the fleet. */
export function NotificationSettingsDialog({ operator, onClose }: { operator: boolean; onClose: () => void }) {
  const settings = useSyncExternalStore(subscribeNotificationSettings, notificationSettings);
  const change = (edit: Partial<NotificationSettings>) => writeNotificationSettings({ ...settings, ...edit });
  const [permission, setPermission] = useState(browserPermission);
  const on = operator ? settings.fleet : settings.enabled;

  return (
    <ModalDialog title={notificationTexts.title} className="notification-settings" onClose={onClose}>
      <div className="notification-settings-body">
        <div className="notification-switch-row">
          <div>
            <div className="notification-switch-title">{operator ? notificationTexts.fleet : notificationTexts.enabled}</div>
            <div className="check-hint notification-hint">{operator ? notificationTexts.fleetHint : notificationTexts.enabledHint}</div>
          </div>
          <Switch
            checked={on}
            label={operator ? notificationTexts.fleet : notificationTexts.enabled}
            onChange={(next) => change(operator ? { fleet: next } : { enabled: next })}
          />
        </div>
        {permission === 'default' && (
          <button
            type="button"
            className="button button-secondary button-small"
            onClick={() => void Notification.requestPermission().then(() => setPermission(browserPermission()))}
          >
            {notificationTexts.allow}
          </button>
        )}
        {permission === 'denied' && <p className="notification-note">{notificationTexts.blocked}</p>}
        {permission === 'unsupported' && <p className="notification-note">{notificationTexts.unsupported}</p>}
        {!operator && (
          <fieldset className="notification-fieldset" disabled={!on}>
            <legend className="notification-legend">{notificationTexts.states}</legend>
            {attentionStates.map((state) => (
              <label key={state} className="check">
                <input
                  type="checkbox"
                  checked={settings.states[state]}
                  onChange={(event) => change({ states: { ...settings.states, [state]: event.target.checked } })}
                />
                {state}
              </label>
            ))}
          </fieldset>
        )}
        <fieldset className="notification-fieldset" disabled={!on}>
          <legend className="visually-hidden">{notificationTexts.quiet}</legend>
          <label className="check">
            <input type="checkbox" checked={settings.quiet.on} onChange={(event) => change({ quiet: { ...settings.quiet, on: event.target.checked } })} />
            {notificationTexts.quiet}
          </label>
          <div className="notification-quiet">
            {(['from', 'to'] as const).map((end) => (
              <label key={end} className="notification-time">
                {end === 'from' ? 'From' : 'To'}
                <input
                  className="text-field"
                  type="time"
                  disabled={!settings.quiet.on}
                  value={timeText(settings.quiet[end])}
                  onChange={(event) => {
                    const minutes = minutesOf(event.target.value);
                    if (minutes !== null) change({ quiet: { ...settings.quiet, [end]: minutes } });
                  }}
                />
              </label>
            ))}
          </div>
          <div className="check-hint notification-hint">{notificationTexts.quietHint}</div>
        </fieldset>
        <p className="notification-note">{notificationTexts.device}</p>
      </div>
    </ModalDialog>
  );
}
