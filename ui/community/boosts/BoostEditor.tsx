import { LoaderCircle, Trash2 } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { FieldBlock } from '../../core/blocks/FieldBlock.tsx';
import { InlineConfirm } from '../../core/blocks/InlineConfirm.tsx';
import { NumberField } from '../../core/blocks/NumberField.tsx';
import { Switch } from '../../core/blocks/Switch.tsx';
import type { ServerRecord } from '../../core/overview-types.ts';
import { DiscordWebhookField } from '../../shared/event-kit/DiscordWebhookField.tsx';
import { TimeOfDayField } from '../../shared/event-kit/TimeOfDayField.tsx';
import {
  boostProblem,
  boostsTestPath,
  boostTexts as texts,
  chooseRepeat,
  dayNames,
  localInputText,
  stampOfLocalText,
  toggleDay,
  type Boost,
  type BoostRepeat,
} from './boost-form.ts';

const repeats: readonly [BoostRepeat, string][] = [
  ['weekly', texts.weekly],
  ['daily', texts.daily],
  ['once', texts.once],
];

/** One boost's working copy: its fields, the message line and Add or Save, Cancel, the on switch and Delete. */
export function BoostEditor({
  boost,
  onChange,
  servers,
  busy,
  failure,
  onSave,
  onCancel,
  onDelete,
}: {
  boost: Boost;
  onChange: (change: (boost: Boost) => Boost) => void;
  servers: readonly ServerRecord[];
  busy: boolean;
  failure: string | null;
  onSave: () => void;
  onCancel: () => void;
  onDelete: () => Promise<unknown>;
}) {
  const isNew = boost.id === null;
  const nameField = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (isNew) nameField.current?.focus();
  }, [isNew]);
  const problem = boostProblem(boost);
  const message = failure ?? problem;

  return (
    <div className="boost-editor" role="group" aria-label={isNew ? texts.newBoost : texts.editLabel(boost.name)}>
      <FieldBlock label={texts.name} hint={texts.nameHint}>
        <input
          ref={nameField}
          className="text-field"
          aria-label={texts.name}
          maxLength={64}
          placeholder={texts.namePlaceholder}
          value={boost.name}
          onChange={(event) => {
            const name = event.target.value;
            onChange((b) => ({ ...b, name }));
          }}
        />
      </FieldBlock>
      <FieldBlock label={texts.multiplier}>
        <span className="boost-inline">
          <NumberField
            value={boost.multiplier}
            min={1.01}
            max={20}
            step="any"
            label={texts.multiplier}
            width={80}
            onChange={(multiplier) => {
              if (multiplier !== null) onChange((b) => ({ ...b, multiplier }));
            }}
          />
          <span>{texts.xPoints}</span>
        </span>
      </FieldBlock>
      <FieldBlock label={texts.when}>
        <div className="boost-choice" role="radiogroup" aria-label={texts.repeat}>
          {repeats.map(([repeat, label]) => (
            <button
              key={repeat}
              type="button"
              role="radio"
              aria-checked={boost.repeat === repeat}
              className={boost.repeat === repeat ? 'button button-secondary boost-chosen' : 'button button-secondary'}
              onClick={() => onChange((b) => chooseRepeat(b, repeat, new Date()))}
            >
              {label}
            </button>
          ))}
        </div>
        {boost.repeat === 'once' ? (
          <span className="boost-inline">
            <input
              className="text-field"
              type="datetime-local"
              aria-label={texts.starts}
              value={localInputText(boost.startsAt)}
              onChange={(event) => {
                const startsAt = stampOfLocalText(event.target.value);
                onChange((b) => ({ ...b, startsAt }));
              }}
            />
            <span>{texts.to}</span>
            <input
              className="text-field"
              type="datetime-local"
              aria-label={texts.ends}
              value={localInputText(boost.endsAt)}
              onChange={(event) => {
                const endsAt = stampOfLocalText(event.target.value);
                onChange((b) => ({ ...b, endsAt }));
              }}
            />
          </span>
        ) : (
          <>
            {boost.repeat === 'weekly' && (
              <div className="boost-choice" role="group" aria-label={texts.days}>
                {dayNames.map((name, day) => (
                  <button
                    key={name}
                    type="button"
                    aria-pressed={boost.days.includes(day)}
                    className={boost.days.includes(day) ? 'button button-secondary boost-chosen' : 'button button-secondary'}
                    onClick={() => onChange((b) => ({ ...b, days: toggleDay(b.days, day) }))}
                  >
                    {name}
                  </button>
                ))}
              </div>
            )}
            <span className="boost-inline">
              <TimeOfDayField label={texts.from} value={boost.startMin} onChange={(startMin) => onChange((b) => ({ ...b, startMin }))} />
              <span>{texts.to}</span>
              <TimeOfDayField label={texts.toField} value={boost.endMin} onChange={(endMin) => onChange((b) => ({ ...b, endMin }))} />
            </span>
            <span className="boost-muted">{texts.zoneNote}</span>
          </>
        )}
      </FieldBlock>
      <FieldBlock label={texts.servers}>
        <div className="boost-servers">
          <label className="check">
            <input
              type="checkbox"
              checked={boost.serverIds === null}
              onChange={(event) => {
                const all = event.target.checked;
                onChange((b) => ({ ...b, serverIds: all ? null : [] }));
              }}
            />
            <span>{texts.all}</span>
          </label>
          {boost.serverIds !== null &&
            servers.map((server) => (
              <label key={server.id} className="check">
                <input
                  type="checkbox"
                  checked={boost.serverIds?.includes(server.id) ?? false}
                  onChange={(event) => {
                    const picked = event.target.checked;
                    onChange((b) => {
                      const list = b.serverIds ?? [];
                      return { ...b, serverIds: picked ? [...list.filter((id) => id !== server.id), server.id] : list.filter((id) => id !== server.id) };
                    });
                  }}
                />
                <span>{server.name}</span>
              </label>
            ))}
        </div>
      </FieldBlock>
      <div>
        <label className="check">
          <input
            type="checkbox"
            checked={boost.announce}
            onChange={(event) => {
              const announce = event.target.checked;
              onChange((b) => ({ ...b, announce }));
            }}
          />
          <span>{texts.announce}</span>
        </label>
        <div className="boost-muted">{texts.announceNote}</div>
      </div>
      <FieldBlock label={texts.webhook}>
        <DiscordWebhookField
          value={boost.webhookUrl}
          onChange={(webhookUrl) => onChange((b) => ({ ...b, webhookUrl }))}
          kind="boost"
          endpoint={boostsTestPath}
          emptyHint={texts.webhookEmpty}
        />
      </FieldBlock>
      <p role="alert" className={failure !== null ? 'boost-message boost-error' : 'boost-message boost-muted'}>
        {message}
      </p>
      <div className="boost-controls">
        <button type="button" className="button button-primary" disabled={busy || problem !== null} onClick={onSave}>
          {busy && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
          {isNew ? texts.add : texts.save}
        </button>
        <button type="button" className="button button-secondary" disabled={busy} onClick={onCancel}>
          {texts.cancel}
        </button>
        <span className="boost-inline">
          <Switch checked={boost.enabled} label={texts.boostOn} onChange={(enabled) => onChange((b) => ({ ...b, enabled }))} />
          <span>{boost.enabled ? texts.on : texts.off}</span>
        </span>
        {!isNew && (
          <span className="boost-delete">
            <InlineConfirm
              label={texts.delete}
              question={texts.deleteQuestion(boost.name)}
              icon={<Trash2 size={14} aria-hidden="true" />}
              disabled={busy}
              onConfirm={onDelete}
            />
          </span>
        )}
      </div>
    </div>
  );
}
