import { LoaderCircle, Send } from 'lucide-react';
import { useId, useState, type ReactNode } from 'react';
import { Switch } from '../../core/blocks/Switch.tsx';
import { servicePath } from '../../core/service-path.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import { webhookTexts } from '../../shared/event-kit/discord-webhook.ts';
import { switchLocked, trackerState, trackerTexts as texts, webhookButton, webhookInvalid, type Tracker } from './trackers-form.ts';

/** One field of a tracker sent alone; the screen sends it and puts the answer in place. */
export type TrackerChange = { enabled: boolean } | { webhookUrl: string | null } | { rarities: string[] };

/**
 * One tracker: its switch, its Discord webhook (typed text kept across refreshes; without edits it follows the
 * stored address) with Save, Remove or Send test, and the row's own content under it.
 */
export function TrackerRow({
  tracker,
  title,
  description,
  readOnly,
  saving,
  onSave,
  children,
}: {
  tracker: Tracker;
  title: string;
  description?: string;
  readOnly: boolean;
  /** A save of this row is under way. */
  saving: boolean;
  /** Sends one field; settles once the answer is in place (or the failure is on the screen's banner). */
  onSave: (change: TrackerChange) => Promise<unknown>;
  children?: ReactNode;
}) {
  const test = useServiceAction();
  const [sent, setSent] = useState(false);
  const [typed, setTyped] = useState(tracker.webhookUrl ?? '');
  const [storedUrl, setStoredUrl] = useState(tracker.webhookUrl);
  if (storedUrl !== tracker.webhookUrl) {
    // A save or another user's change brought a new address: a field without edits shows it; typed edits stay, to be
    // saved over it or put back.
    setStoredUrl(tracker.webhookUrl);
    if (typed.trim() === (storedUrl ?? '')) setTyped(tracker.webhookUrl ?? '');
  }
  const hintId = useId();
  const busy = saving || test.running.size > 0;
  const invalid = webhookInvalid(typed);
  const button = webhookButton(typed, tracker);

  const clearTest = () => {
    setSent(false);
    test.clearError();
  };
  const save = (change: TrackerChange) => {
    clearTest();
    void onSave(change);
  };
  const sendTest = () => {
    clearTest();
    test.run('test', 'POST', servicePath`/account/trackers/${tracker.kind}/test`, {}).then(
      () => setSent(true),
      () => undefined,
    );
  };

  return (
    <div className="tracker-row">
      <div className="tracker-head">
        <div className="tracker-title">
          <div className="medium">{title}</div>
          {description !== undefined && <div className="tracker-muted">{description}</div>}
        </div>
        <span className="tracker-switch">
          {busy && <LoaderCircle className="spin" size={14} role="img" aria-label={texts.saving} />}
          <span className="tracker-state">{trackerState(tracker)}</span>
          <Switch
            checked={tracker.enabled}
            label={`${title} on`}
            disabled={readOnly || busy || switchLocked(tracker)}
            onChange={(enabled) => save({ enabled })}
          />
        </span>
      </div>
      {readOnly ? (
        <p className="tracker-muted tracker-line">{tracker.webhookSet ? texts.webhookSet : texts.noWebhook}</p>
      ) : (
        <div className="tracker-webhook">
          <div className="tracker-webhook-line">
            <input
              className="text-field mono tracker-webhook-field"
              aria-label={`${title} Discord webhook`}
              aria-invalid={invalid || undefined}
              aria-describedby={invalid ? hintId : undefined}
              placeholder={webhookTexts.placeholder}
              autoComplete="off"
              spellCheck={false}
              value={typed}
              onChange={(event) => {
                setTyped(event.target.value);
                clearTest();
              }}
            />
            {(button === 'save' || button === 'remove') && (
              <button
                type="button"
                className="button button-primary"
                disabled={busy || invalid}
                onClick={() => save({ webhookUrl: button === 'save' ? typed.trim() : null })}
              >
                {button === 'save' ? texts.saveWebhook : texts.removeWebhook}
              </button>
            )}
            {button === 'test' && (
              <button type="button" className="button button-secondary" disabled={busy} onClick={sendTest}>
                <Send size={14} aria-hidden="true" />
                {texts.sendTest}
              </button>
            )}
          </div>
          {invalid && (
            <p id={hintId} className="tracker-error tracker-line">
              {texts.badWebhook}
            </p>
          )}
          <p role="status" className={test.error !== null ? 'tracker-error tracker-line' : 'tracker-line'}>
            {test.error ?? (sent ? texts.sent : '')}
          </p>
        </div>
      )}
      {children}
    </div>
  );
}
