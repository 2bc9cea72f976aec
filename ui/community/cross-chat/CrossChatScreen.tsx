import { FieldBlock } from '../../core/blocks/FieldBlock.tsx';
import { LoadedView } from '../../core/blocks/LoadedView.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { SaveBar } from '../../core/blocks/SaveBar.tsx';
import { Section } from '../../core/blocks/Section.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import { useLiveOverview } from '../../core/live-context.ts';
import type { BotRecord, ServerRecord } from '../../core/overview-types.ts';
import { useAccess } from '../../core/use-access.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import type { WorkingCopy } from '../../core/use-working-copy.ts';
import { DiscordWebhookField } from '../../shared/event-kit/DiscordWebhookField.tsx';
import { CheckBox } from '../settings-kit/CheckBox.tsx';
import { OnOffSwitch } from '../settings-kit/OnOffSwitch.tsx';
import { useSwitchedCopy } from '../settings-kit/use-switched-copy.ts';
import {
  crossChatInvalid,
  crossChatPath,
  crossChatTestPath,
  crossChatTexts as texts,
  normaliseCrossChat,
  previewLine,
  serversMessage,
  shortName,
  tagInvalid,
  type CrossChatSettings,
} from './cross-chat-form.ts';
import './cross-chat-screen.css';

const serverColumns: readonly TableColumn[] = [texts.sharesColumn, texts.serverColumn, texts.tagColumn].map((label) => ({ label }));
const noServers: ServerRecord[] = [];
const noBots: BotRecord[] = [];

/** Cross-chat: the account's one record of which servers share chat, their tags and the Discord channel. */
export function CrossChatScreen() {
  const loaded = useServiceData<CrossChatSettings>(crossChatPath);
  const live = useLiveOverview();
  const servers = live.servers ?? noServers;
  const bots = live.bots ?? noBots;
  const gate = useAccess().gate('editModeration');
  const mayEdit = gate.allowed;

  const { bar: form, storedEnabled, switching, setEnabled } = useSwitchedCopy<CrossChatSettings>(loaded.data, crossChatPath, normaliseCrossChat, loaded.reload);
  const serverIdsNow = servers.map((server) => server.id);
  const invalid = form.copy !== undefined && crossChatInvalid(normaliseCrossChat(form.copy, storedEnabled), serverIdsNow);

  return (
    <div className="page-body cross-chat-screen">
      <PageHeader title={texts.title} status={texts.status} />
      {gate.holds && gate.scoped && <p className="cross-chat-scope-note tinted tinted-warn">{texts.scopedNote}</p>}
      {loaded.data === undefined && loaded.error !== null && <p className="cross-chat-loading">{texts.loading}</p>}
      <LoadedView loaded={loaded} placeholder={<p className="cross-chat-loading">{texts.loading}</p>}>
        {() =>
          form.copy === undefined ? null : (
            <>
              <div className="panel cross-chat-panel">
                <Section
                  title={texts.sectionTitle}
                  action={<OnOffSwitch checked={storedEnabled} label={texts.switchLabel} disabled={!mayEdit || switching} onChange={setEnabled} />}
                >
                  <CrossChatForm copy={form.copy} edit={form.edit} readOnly={!mayEdit} servers={servers} bots={bots} />
                </Section>
              </div>
              {mayEdit && <SaveBar form={form} invalid={invalid} />}
            </>
          )
        }
      </LoadedView>
    </div>
  );
}

function CrossChatForm({
  copy,
  edit,
  readOnly,
  servers,
  bots,
}: {
  copy: CrossChatSettings;
  edit: WorkingCopy<CrossChatSettings>['edit'];
  readOnly: boolean;
  servers: readonly ServerRecord[];
  bots: readonly BotRecord[];
}) {
  const all = copy.serverIds === null;
  const withBot = new Set(bots.map((bot) => bot.serverId));
  const message = serversMessage(
    copy,
    servers.map((server) => server.id),
  );

  const setShares = (id: string, shares: boolean) =>
    edit((c) => {
      const list = c.serverIds ?? [];
      return { ...c, serverIds: shares ? (list.includes(id) ? list : [...list, id]) : list.filter((other) => other !== id) };
    });

  return (
    <div className="cross-chat-columns">
      <div className="cross-chat-left">
        <div className="cross-chat-servers-head">
          <span className="cross-chat-caption">{texts.servers}</span>
          <CheckBox
            label={texts.allServers}
            checked={all}
            disabled={readOnly}
            onChange={(checked) => edit((c) => ({ ...c, serverIds: checked ? null : servers.map((server) => server.id) }))}
          />
        </div>
        {servers.length === 0 ? (
          <p className="cross-chat-muted">{texts.noServers}</p>
        ) : (
          <table className="cross-chat-table">
            <TableColumns columns={serverColumns} />
            <tbody>
              {servers.map((server) => {
                const tag = copy.tags[server.id] ?? '';
                return (
                  <tr key={server.id}>
                    <td>
                      <input
                        type="checkbox"
                        aria-label={texts.shares(server.name)}
                        checked={all || (copy.serverIds?.includes(server.id) ?? false)}
                        disabled={readOnly || all}
                        onChange={(event) => setShares(server.id, event.target.checked)}
                      />
                    </td>
                    <td>
                      <div>{server.name}</div>
                      {!withBot.has(server.id) && <div className="cross-chat-warning">{texts.noBot}</div>}
                    </td>
                    <td>
                      <input
                        className="text-field"
                        aria-label={texts.tag(server.name)}
                        aria-invalid={tagInvalid(tag) || undefined}
                        maxLength={16}
                        placeholder={shortName(server.name)}
                        value={tag}
                        disabled={readOnly}
                        onChange={(event) => {
                          const next = event.target.value;
                          edit((c) => ({ ...c, tags: { ...c.tags, [server.id]: next } }));
                        }}
                      />
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
        <p className={message.error ? 'cross-chat-message cross-chat-error' : 'cross-chat-message cross-chat-muted'}>{message.text}</p>
      </div>
      <div className="cross-chat-right">
        <FieldBlock label={texts.lookTitle}>
          <div className="cross-chat-preview mono">
            <span className="cross-chat-muted">{texts.prefix}</span>
            {previewLine(copy, servers)}
          </div>
        </FieldBlock>
        <CheckBox label={texts.showCharacter} checked={copy.showCharacter} disabled={readOnly} onChange={(showCharacter) => edit((c) => ({ ...c, showCharacter }))} />
        <CheckBox label={texts.showTribe} checked={copy.showTribe} disabled={readOnly} onChange={(showTribe) => edit((c) => ({ ...c, showTribe }))} />
        <p className="cross-chat-muted cross-chat-note">{texts.commandsNote}</p>
        <FieldBlock label={texts.discordTitle}>
          <DiscordWebhookField
            value={copy.webhookUrl}
            onChange={(webhookUrl) => edit((c) => ({ ...c, webhookUrl }))}
            kind="crosschat"
            endpoint={crossChatTestPath}
            emptyHint={texts.discordEmpty}
            readOnly={readOnly}
            storedHidden={copy.webhookSet === true}
          />
        </FieldBlock>
      </div>
    </div>
  );
}
