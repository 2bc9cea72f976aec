import type { ServerRecord } from '../../core/overview-types.ts';
import './server-chips.css';

export const serverChipsTexts = { label: 'Servers', all: 'All servers' } as const;

/**
 * Where a thing applies: "All servers" (null) or a list of servers. Ids of servers the list lacks stay in the value
 * but get no chip. A user limited to some servers is not offered "All servers" (`allowAll` false).
 */
export function ServerChips({
  value,
  servers,
  onChange,
  warning,
  note,
  allowAll = true,
  disabled = false,
}: {
  value: readonly string[] | null;
  servers: readonly Pick<ServerRecord, 'id' | 'name'>[];
  onChange: (value: string[] | null) => void;
  /** Shown under the row while the list is empty. */
  warning: string;
  note?: string;
  allowAll?: boolean;
  disabled?: boolean;
}) {
  const all = value === null;
  const toggle = (id: string) => {
    const list = value ?? [];
    onChange(list.includes(id) ? list.filter((each) => each !== id) : [...list, id]);
  };
  return (
    <div className="server-chips">
      <div className="server-chips-row" role="group" aria-label={serverChipsTexts.label}>
        <span className="server-chips-label" aria-hidden="true">
          {serverChipsTexts.label}
        </span>
        {(allowAll || all) && (
          <button type="button" className="chip" aria-pressed={all} disabled={disabled || !allowAll} onClick={() => onChange(all ? [] : null)}>
            {serverChipsTexts.all}
          </button>
        )}
        {servers.map((server) => (
          <button
            key={server.id}
            type="button"
            className="chip"
            aria-pressed={!all && value.includes(server.id)}
            disabled={disabled || all}
            onClick={() => toggle(server.id)}
          >
            {server.name}
          </button>
        ))}
      </div>
      {value !== null && value.length === 0 && <p className="server-chips-warning">{warning}</p>}
      {note !== undefined && <p className="server-chips-note">{note}</p>}
    </div>
  );
}
