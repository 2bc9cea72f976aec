import { LoaderCircle, Send } from 'lucide-react';
import { useId, useState } from 'react';
import { useServiceAction } from '../../core/use-service-action.ts';
import { isDiscordWebhook, webhookTexts } from './discord-webhook.ts';
import './discord-webhook-field.css';

export interface DiscordWebhookFieldProps {
  value: string | null;
  /** Null when the text is blank, else the text as typed. */
  onChange: (value: string | null) => void;
  /** What the test post announces ("box", "giveaway", "leaderboard", …). */
  kind: string;
  readOnly?: boolean;
  /** Where "Send test" posts; the service checks the address and the caller's right, then posts. */
  endpoint?: string;
  emptyHint?: string;
  /**
   * A webhook is stored but the service keeps its address from this user (who may not change it): the field says so
   * instead of offering the empty hint.
   */
  storedHidden?: boolean;
}

/**
 * A Discord webhook address with its "Send test" button. Keeps only whether a test runs and its status line, which
 * each edit clears.
 */
export function DiscordWebhookField({
  value,
  onChange,
  kind,
  readOnly = false,
  endpoint = webhookTexts.defaultEndpoint,
  emptyHint = webhookTexts.defaultEmptyHint,
  storedHidden = false,
}: DiscordWebhookFieldProps) {
  const test = useServiceAction();
  const [sent, setSent] = useState(false);
  const hintId = useId();
  const text = value ?? '';
  const empty = text.trim() === '';
  const valid = isDiscordWebhook(text);
  const invalid = !empty && !valid;
  const running = test.running.has('test');

  const sendTest = () => {
    setSent(false);
    test.run('test', 'POST', endpoint, { url: text.trim(), kind }).then(
      () => setSent(true),
      // The failure shows as the action's error.
      () => undefined,
    );
  };

  return (
    <div className="webhook-field">
      <div className="webhook-field-row">
        <input
          className="text-field mono"
          type="url"
          aria-label={webhookTexts.label}
          aria-invalid={invalid || undefined}
          aria-describedby={hintId}
          placeholder={webhookTexts.placeholder}
          value={text}
          disabled={readOnly}
          autoComplete="off"
          spellCheck={false}
          onChange={(event) => {
            setSent(false);
            test.clearError();
            const next = event.target.value;
            onChange(next.trim() === '' ? null : next);
          }}
        />
        {!readOnly && (
          <button
            type="button"
            className="button button-secondary"
            disabled={!valid || running}
            aria-busy={running || undefined}
            onClick={sendTest}
          >
            {running ? <LoaderCircle className="spin" size={14} aria-hidden="true" /> : <Send size={14} aria-hidden="true" />}
            {webhookTexts.sendTest}
          </button>
        )}
      </div>
      <div id={hintId} className="webhook-field-lines" aria-live="polite">
        {invalid && <p className="webhook-field-line webhook-field-error">{webhookTexts.notAWebhook}</p>}
        {sent && <p className="webhook-field-line">{webhookTexts.sent}</p>}
        {test.error !== null && <p className="webhook-field-line webhook-field-error">{test.error}</p>}
        {empty && <p className="webhook-field-line webhook-field-hint">{storedHidden ? webhookTexts.storedHidden : emptyHint}</p>}
      </div>
    </div>
  );
}
