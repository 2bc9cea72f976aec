import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { ServerName } from '../../core/blocks/ServerName.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import type { BotRecord, ServerRecord } from '../../core/overview-types.ts';
import { nitradoStatusText, nitradoTexts, onNitrado } from './nitrado-texts.ts';

const columns: readonly TableColumn[] = [
  { label: 'Server' },
  { label: 'Map', colClass: 'nitrado-col-map' },
  { label: 'Nitrado', colClass: 'nitrado-col-status' },
  { label: 'Bot', colClass: 'nitrado-col-bot' },
];

/** The account's servers that are on Nitrado, in the overview's order; nothing until the overview has loaded. */
export function GameServersPanel({ servers, bots, owner }: { servers: readonly ServerRecord[] | null; bots: readonly BotRecord[] | null; owner: boolean }) {
  const shown = servers?.filter((server) => onNitrado(server.nitradoServiceId));
  const withBot = new Set((bots ?? []).map((bot) => bot.serverId));
  return (
    <section className="panel nitrado-panel" aria-labelledby="nitrado-servers-title">
      <h2 id="nitrado-servers-title" className="nitrado-panel-title">
        {nitradoTexts.serversTitle}
      </h2>
      {shown !== undefined &&
        (shown.length === 0 ? (
          <EmptyState title={nitradoTexts.noServersTitle} text={owner ? nitradoTexts.noServersOwner : nitradoTexts.noServersOther} />
        ) : (
          <table className="table table-fixed">
            <TableColumns columns={columns} />
            <tbody>
              {shown.map((server) => {
                const status = nitradoStatusText(server.nitradoStatus);
                return (
                  <tr key={server.id}>
                    <td>
                      <ServerName name={server.name} status={server.nitradoStatus} />
                    </td>
                    <td className="cell-ellipsis">{server.map ? server.map : <span className="muted">—</span>}</td>
                    <td className={`tone-text-${status.tone}`}>{status.text}</td>
                    <td className="nitrado-bot-cell">{withBot.has(server.id) ? nitradoTexts.hasBot : <span className="muted">{nitradoTexts.noBot}</span>}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        ))}
    </section>
  );
}
