import { FieldBlock } from '../../core/blocks/FieldBlock.tsx';
import { LoadedView } from '../../core/blocks/LoadedView.tsx';
import { LogsLink } from '../../core/blocks/LogsLink.tsx';
import { NumberField } from '../../core/blocks/NumberField.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { RawLine } from '../../core/blocks/RawLine.tsx';
import { Section } from '../../core/blocks/Section.tsx';
import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import { useAccess } from '../../core/use-access.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { relativeTime } from '../../shared/event-kit/relative-time.ts';
import { CheckBox } from '../settings-kit/CheckBox.tsx';
import { useSwitchedCopy } from '../settings-kit/use-switched-copy.ts';
import { FilterPanel, WebhookRow, WordListField, type Edit } from './FilterParts.tsx';
import {
  actionBadge,
  banOrderBroken,
  chatInvalid,
  chatPath,
  moderationPath,
  moderationTexts as texts,
  namesInvalid,
  namesPath,
  normaliseChat,
  normaliseNames,
  prefixValid,
  type ChatFilter,
  type Edited,
  type ModerationAction,
  type ModerationAnswer,
  type NameFilter,
} from './moderation-form.ts';
import { wordListText } from './word-list.ts';
import './moderation-screen.css';

/** The word-list text a field shows: what was typed, or the list one entry per line. */
const actionColumns: readonly TableColumn[] = texts.columns.map((label) => ({ label }));

const listText = <T extends { words: string[] }>(copy: Edited<T>, field: 'words' | 'allow', list: readonly string[]) => copy.texts?.[field] ?? wordListText(list);

/** Moderation: the chat filter and the name filter, each its own working copy, and the latest actions. */
export function ModerationScreen() {
  const loaded = useServiceData<ModerationAnswer>(moderationPath, { pollMs: 30_000 });
  const gate = useAccess().gate('editModeration');
  const readOnly = !gate.allowed;
  const chat = useSwitchedCopy<Edited<ChatFilter>>(loaded.data?.chat, chatPath, normaliseChat, loaded.reload);
  const names = useSwitchedCopy<Edited<NameFilter>>(loaded.data?.names, namesPath, normaliseNames, loaded.reload);

  return (
    <div className="page-body moderation-screen">
      <PageHeader title={texts.title} status={texts.status} />
      {gate.holds && gate.scoped && <p className="moderation-scope-note tinted tinted-warn">{texts.scopedNote}</p>}
      <LoadedView loaded={loaded} placeholder={<p className="moderation-muted">{texts.loading}</p>}>
        {(data) => (
          <div className="moderation-panels">
            <FilterPanel title={texts.chatTitle} switchLabel={texts.chatSwitch} filter={chat} readOnly={readOnly} invalid={(copy) => chatInvalid(normaliseChat(copy, chat.storedEnabled))}>
              {(copy, edit) => <ChatFields copy={copy} edit={edit} readOnly={readOnly} />}
            </FilterPanel>
            <FilterPanel title={texts.namesTitle} switchLabel={texts.namesSwitch} filter={names} readOnly={readOnly} invalid={(copy) => namesInvalid(normaliseNames(copy, names.storedEnabled))}>
              {(copy, edit) => <NameFields copy={copy} edit={edit} readOnly={readOnly} />}
            </FilterPanel>
            <RecentActions actions={data.actions} />
          </div>
        )}
      </LoadedView>
    </div>
  );
}

function ChatFields({ copy, edit, readOnly }: { copy: Edited<ChatFilter>; edit: Edit<Edited<ChatFilter>>; readOnly: boolean }) {
  const setText = (field: 'words' | 'allow', text: string) => edit((c) => ({ ...c, texts: { ...c.texts, [field]: text } }));
  const orderBroken = banOrderBroken(copy);
  return (
    <div className="moderation-fields">
      <WordListField
        label={texts.blocked}
        hint={texts.blockedHint}
        placeholder={texts.blockedPlaceholder}
        text={listText(copy, 'words', copy.words)}
        disabled={readOnly}
        onChange={(text) => setText('words', text)}
      />
      <WordListField
        label={texts.allowed}
        hint={texts.allowedHint}
        placeholder={texts.allowedPlaceholder}
        text={listText(copy, 'allow', copy.allow)}
        disabled={readOnly}
        onChange={(text) => setText('allow', text)}
      />
      <FieldBlock label={texts.strikes} hint={orderBroken ? <span className="moderation-error">{texts.banOrder}</span> : texts.strikesHint}>
        <span className="moderation-inline">
          Kick at <NumberField value={copy.kickAt} min={0} max={50} label={texts.kickAt} width={64} disabled={readOnly} onChange={(kickAt) => edit((c) => ({ ...c, kickAt: kickAt ?? c.kickAt }))} />
          ban at <NumberField value={copy.banAt} min={0} max={50} label={texts.banAt} width={64} disabled={readOnly} onChange={(banAt) => edit((c) => ({ ...c, banAt: banAt ?? c.banAt }))} />
          strikes
        </span>
      </FieldBlock>
      <FieldBlock label={texts.wearOff} hint={texts.wearOffHint}>
        <span className="moderation-inline">
          after{' '}
          <NumberField
            value={copy.resetHours}
            min={1}
            max={8760}
            label={texts.resetHours}
            width={80}
            disabled={readOnly}
            onChange={(resetHours) => edit((c) => ({ ...c, resetHours: resetHours ?? c.resetHours }))}
          />{' '}
          hours
        </span>
      </FieldBlock>
      <FieldBlock label={texts.warning} hint={texts.warningHint}>
        <input
          className="text-field"
          aria-label={texts.warningField}
          maxLength={200}
          value={copy.warnText}
          disabled={readOnly}
          onChange={(event) => {
            const warnText = event.target.value;
            edit((c) => ({ ...c, warnText }));
          }}
        />
      </FieldBlock>
      <FieldBlock label={texts.dodges} hint={texts.dodgesHint}>
        <CheckBox label={texts.dodgesBox} checked={copy.dodges} disabled={readOnly} onChange={(dodges) => edit((c) => ({ ...c, dodges }))} />
      </FieldBlock>
      <WebhookRow copy={copy} edit={edit} kind="chat" readOnly={readOnly} />
    </div>
  );
}

function NameFields({ copy, edit, readOnly }: { copy: Edited<NameFilter>; edit: Edit<Edited<NameFilter>>; readOnly: boolean }) {
  const prefix = copy.prefix.trim();
  return (
    <div className="moderation-fields">
      <WordListField
        label={texts.banned}
        hint={texts.bannedHint}
        placeholder={texts.bannedPlaceholder}
        text={listText(copy, 'words', copy.words)}
        disabled={readOnly}
        onChange={(text) => edit((c) => ({ ...c, texts: { ...c.texts, words: text } }))}
      />
      <FieldBlock
        label={texts.newName}
        hint={
          prefixValid(prefix) ? (
            <>
              Renamed players become <span className="mono">{prefix}12345</span>, with their implant number.
            </>
          ) : (
            <span className="moderation-error">{texts.badPrefix}</span>
          )
        }
      >
        <input
          className="text-field mono"
          aria-label={texts.prefixField}
          maxLength={16}
          value={copy.prefix}
          disabled={readOnly}
          onChange={(event) => {
            const next = event.target.value;
            edit((c) => ({ ...c, prefix: next }));
          }}
        />
      </FieldBlock>
      <WebhookRow copy={copy} edit={edit} kind="names" readOnly={readOnly} />
    </div>
  );
}

function RecentActions({ actions }: { actions: readonly ModerationAction[] }) {
  return (
    <div className="panel moderation-panel">
      <Section title={texts.recentTitle} note={actions.length > 0 ? texts.last(actions.length) : undefined} action={<LogsLink filter={{ types: 'moderation' }} />}>
        {actions.length === 0 ? (
          <p className="moderation-muted">{texts.nothingYet}</p>
        ) : (
          <table className="moderation-table">
            <TableColumns columns={actionColumns} />
            <tbody>
              {actions.map((row) => {
                const badge = actionBadge(row.action);
                return (
                  <tr key={row.id}>
                    <td title={new Date(row.at).toLocaleString()}>{relativeTime(row.at)}</td>
                    <td>{row.server ?? '—'}</td>
                    <td title={texts.implant(row.implant)}>{row.name ?? row.implant}</td>
                    <td>
                      <StatusBadge label={badge.label} tone={badge.tone} />
                    </td>
                    <td className="mono">{row.word}</td>
                    <td title={row.detail ? `${row.text} — ${row.detail}` : row.text}>
                      <span className={row.kind === 'name' ? 'mono' : undefined}>{row.text}</span>
                      {row.detail && <span className="moderation-detail"> ({row.detail})</span>}
                      <RawLine raw={row.rawDetail} />
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
      </Section>
    </div>
  );
}
