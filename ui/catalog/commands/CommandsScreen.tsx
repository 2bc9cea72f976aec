import { useState } from 'react';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { Section } from '../../core/blocks/Section.tsx';
import { useLiveOverview } from '../../core/live-context.ts';
import { mayBeStale } from '../../core/record-version.ts';
import { servicePath } from '../../core/service-path.ts';
import { useAccess } from '../../core/use-access.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { useEconomyValues } from '../../shared/economy/use-economy-values.ts';
import type { TeleportPlace } from '../teleports/teleport-form.ts';
import { TeleportsSection } from '../teleports/TeleportsSection.tsx';
import { CommandRow } from './CommandRow.tsx';
import type { ChatCommand } from './command-texts.ts';
import './commands-screen.css';

interface CommandsAnswer {
  commands: ChatCommand[];
  places: TeleportPlace[];
}

const noServers: never[] = [];

/** The built-in chat commands, each saved on its own, and the teleport places below them. */
export function CommandsScreen() {
  const loaded = useServiceData<CommandsAnswer>('/account/commands');
  const { currency } = useEconomyValues();
  const { servers } = useLiveOverview();
  const access = useAccess();
  const gate = access.gate('editCommands');
  const mayEdit = gate.allowed;
  const actions = useServiceAction();
  // Saved answers replace their command until the next load brings the list again.
  const [answers, setAnswers] = useState<{ of: CommandsAnswer | undefined; byName: Record<string, ChatCommand> }>({ of: undefined, byName: {} });
  const byName = answers.of === loaded.data ? answers.byName : {};
  const commands = loaded.data?.commands.map((command) => byName[command.name] ?? command);

  const save = (name: string, change: Partial<ChatCommand>, version?: number) => {
    actions.run<ChatCommand>(name, 'PUT', servicePath`/account/commands/${name}`, change, { version }).then(
      (answer) => {
        if (answer) setAnswers((previous) => ({ of: loaded.data, byName: { ...(previous.of === loaded.data ? previous.byName : {}), [answer.name]: answer } }));
      },
      // The page's banner says why; the row keeps its working values. Refused as made from an older version: the
      // list is loaded again, and the row flags what changed meanwhile.
      (failure: unknown) => {
        if (mayBeStale(failure, version)) void loaded.reload();
      },
    );
  };

  return (
    <div className="page-body commands-screen">
      <PageHeader title="Commands" status="Other commands players type in chat. Cooldowns are per player, and only start once a command works." />
      {loaded.error !== null && <ErrorBanner message={loaded.error} retry={loaded.retry} />}
      {actions.error !== null && <ErrorBanner message={actions.error} takeFocus />}
      {gate.holds && gate.scoped && <p className="commands-scope-note tinted tinted-warn">These work on all the account&apos;s servers, so only users with every server can change them.</p>}
      <div className="panel commands-panel" role="region" aria-label="Player commands">
        <Section title="Player commands">
          {commands === undefined ? (
            <p className="commands-loading">Loading…</p>
          ) : (
            <div className="command-rows">
              {commands.map((command) => (
                <CommandRow
                  key={command.name}
                  command={command}
                  currency={currency}
                  disabled={!mayEdit}
                  saving={actions.running.has(command.name)}
                  onSave={(change, version) => save(command.name, change, version)}
                />
              ))}
            </div>
          )}
        </Section>
      </div>
      <div className="panel commands-panel" role="region" aria-label="Teleports">
        <TeleportsSection places={loaded.data?.places} mayEdit={mayEdit} currency={currency} servers={servers ?? noServers} reload={loaded.reload} />
      </div>
    </div>
  );
}
