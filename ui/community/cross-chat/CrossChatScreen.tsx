import { useState } from 'react';
import { FieldBlock } from '../../core/blocks/FieldBlock.tsx';
import { LoadedView } from '../../core/blocks/LoadedView.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { SaveBar } from '../../core/blocks/SaveBar.tsx';
import { Section } from '../../core/blocks/Section.tsx';
import { Switch } from '../../core/blocks/Switch.tsx';
import { useLive } from '../../core/live-context.ts';
import type { BotRecord, ServerRecord } from '../../core/overview-types.ts';
import { useAccess } from '../../core/use-access.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { useWorkingCopy, type WorkingCopy } from '../../core/use-working-copy.ts';
import { DiscordWebhookField } from '../../shared/event-kit/DiscordWebhookField.tsx';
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

const noServers: ServerRecord[] = [];
const noBots: BotRecord[] = [];

/** Cross-chat: the account's one record of which servers share chat, their tags and the Discord channel. */
export function CrossChatScreen() {
  const loaded = useServiceData<CrossChatSettings>(crossChatPath);
  const live = useLive();
  const servers = live.servers ?? noServers;
  const bots = live.bots ?? noBots;
  const gate = useAccess().gate('editModeration');
  const mayEdit = gate.allowed;

  // The on switch saves at once; its answer is the newest stored record.
  const [switched, setSwitched] = useState<CrossChatSettings | null>(null);
  const stored = switched ?? loaded.data;
  const storedEnabled = stored?.enabled ?? false;
  const normalise = (copy: CrossChatSettings) => normaliseCrossChat(copy, storedEnabled);
  const form = useWorkingCopy<CrossChatSettings>(stored, { path: crossChatPath, normalise });
  const toggle = useServiceAction();
  const switching = toggle.running.has('enabled');
  const serverIdsNow = servers.map((server) => server.id);
  const invalid = form.copy !== undefined && crossChatInvalid(normalise(form.copy), serverIdsNow);

  const setEnabled = (enabled: boolean) => {
    toggle.run<CrossChatSettings>('enabled', 'PUT', crossChatPath, { enabled }).then(
      (answer) => {
        if (answer) setSwitched(answer);
      },
      // The failure shows in the SaveBar.
      () => undefined,
    );
  };

  // The switch and the SaveBar share one busy state and one error line. Nothing polls here, so a newer record can
  // only be the switch's own answer.
  const bar: WorkingCopy<CrossChatSettings> = {
    ...form,
    saving: form.saving || switching,
    error: form.error ?? toggle.error,
    changedElsewhere: false,
    save: () => {
      toggle.clearError();
      return form.save();
    },
  };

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
                  action={
                    <span className="cross-chat-switch">
                      <Switch checked={storedEnabled} label={texts.switchLabel} disabled={!mayEdit || switching || form.saving} onChange={setEnabled} />
                      <span>{storedEnabled ? texts.on : texts.off}</span>
                    </span>
                  }
                >
                  <CrossChatForm copy={form.copy} edit={form.edit} readOnly={!mayEdit} servers={servers} bots={bots} />
                </Section>
              </div>
              {mayEdit && <SaveBar form={bar} invalid={invalid} />}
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
          <label className="check">
            <input
              type="checkbox"
              checked={all}
              disabled={readOnly}
              onChange={(event) => {
                const checked = event.target.checked;
                edit((c) => ({ ...c, serverIds: checked ? null : servers.map((server) => server.id) }));
              }}
            />
            <span>{texts.allServers}</span>
          </label>
        </div>
        {servers.length === 0 ? (
          <p className="cross-chat-muted">{texts.noServers}</p>
        ) : (
          <table className="cross-chat-table">
            <thead>
              <tr>
                <th scope="col">{texts.sharesColumn}</th>
                <th scope="col">{texts.serverColumn}</th>
                <th scope="col">{texts.tagColumn}</th>
              </tr>
            </thead>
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
        <label className="check">
          <input
            type="checkbox"
            checked={copy.showCharacter}
            disabled={readOnly}
            onChange={(event) => {
              const showCharacter = event.target.checked;
              edit((c) => ({ ...c, showCharacter }));
            }}
          />
          <span>{texts.showCharacter}</span>
        </label>
        <label className="check">
          <input
            type="checkbox"
            checked={copy.showTribe}
            disabled={readOnly}
            onChange={(event) => {
              const showTribe = event.target.checked;
              edit((c) => ({ ...c, showTribe }));
            }}
          />
          <span>{texts.showTribe}</span>
        </label>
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
