import type { ReactNode } from 'react';
import { FieldBlock } from '../../core/blocks/FieldBlock.tsx';
import { Switch } from '../../core/blocks/Switch.tsx';
import { moderationTexts as texts, WORD_LIMIT } from './moderation-form.ts';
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

/** A filter's on switch with "On" or "Off" beside it. */
export function FilterSwitch({ checked, label, disabled, onChange }: { checked: boolean; label: string; disabled: boolean; onChange: (next: boolean) => void }) {
  return (
    <span className="moderation-switch">
      <Switch checked={checked} label={label} disabled={disabled} onChange={onChange} />
      <span>{checked ? texts.on : texts.off}</span>
    </span>
  );
}
