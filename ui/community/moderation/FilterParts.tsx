import type { ReactNode } from 'react';
import { FieldBlock } from '../../core/blocks/FieldBlock.tsx';
import { SaveBar } from '../../core/blocks/SaveBar.tsx';
import { Section } from '../../core/blocks/Section.tsx';
import { DiscordWebhookField } from '../../shared/event-kit/DiscordWebhookField.tsx';
import { OnOffSwitch } from '../settings-kit/OnOffSwitch.tsx';
import type { SwitchedCopy } from '../settings-kit/use-switched-copy.ts';
import { moderationTestPath, moderationTexts as texts, WORD_LIMIT } from './moderation-form.ts';
import { wordListOf } from './word-list.ts';

/** A word list edited as text, one entry per line, with how many it holds (or the limit, in red, when past it). */
export function WordListField({
  label,
  hint,
  placeholder,
  text,
  disabled,
  onChange,
}: {
  label: string;
  hint: string;
  placeholder: string;
  text: string;
  disabled: boolean;
  onChange: (text: string) => void;
}) {
  const count = wordListOf(text).length;
  const shownHint: ReactNode =
    count > WORD_LIMIT ? <span className="moderation-error">{texts.tooMany(count)}</span> : `${hint} ${count > 0 ? texts.listed(count) : ''}`;
  return (
    <FieldBlock label={label} hint={shownHint}>
      <textarea
        className="text-field mono moderation-words"
        aria-label={label}
        placeholder={placeholder}
        spellCheck={false}
        value={text}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value)}
      />
    </FieldBlock>
  );
}

export type Edit<T> = (change: (copy: T) => T) => void;

/**
 * One filter's panel: its title with the on switch, its fields, and (for those who may edit) the SaveBar. Nothing
 * shows until the filter's record is there.
 */
export function FilterPanel<T extends { enabled: boolean }>({
  title,
  switchLabel,
  filter,
  readOnly,
  invalid,
  children,
}: {
  title: string;
  switchLabel: string;
  filter: SwitchedCopy<T>;
  readOnly: boolean;
  invalid: (copy: T) => boolean;
  children: (copy: T, edit: Edit<T>) => ReactNode;
}) {
  const { bar } = filter;
  if (bar.copy === undefined) return null;
  return (
    <div className="panel moderation-panel">
      <Section title={title} action={<OnOffSwitch checked={filter.storedEnabled} label={switchLabel} disabled={readOnly || filter.switching} onChange={filter.setEnabled} />}>
        {children(bar.copy, bar.edit)}
      </Section>
      {!readOnly && <SaveBar form={bar} invalid={invalid(bar.copy)} />}
    </div>
  );
}

/** A filter's Discord channel, across the whole width of its fields. */
export function WebhookRow<T extends { webhookUrl: string | null; webhookSet?: boolean }>({
  copy,
  edit,
  kind,
  readOnly,
}: {
  copy: T;
  edit: Edit<T>;
  kind: 'chat' | 'names';
  readOnly: boolean;
}) {
  return (
    <div className="moderation-wide">
      <FieldBlock label={texts.webhook}>
        <DiscordWebhookField
          value={copy.webhookUrl}
          onChange={(webhookUrl) => edit((c) => ({ ...c, webhookUrl }))}
          kind={kind}
          endpoint={moderationTestPath}
          readOnly={readOnly}
          storedHidden={copy.webhookSet === true}
        />
      </FieldBlock>
    </div>
  );
}
