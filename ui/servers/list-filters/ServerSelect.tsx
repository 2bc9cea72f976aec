import { memo } from 'react';
import type { ServerRecord } from '../../core/overview-types.ts';

/** Narrows a list to one of the account's servers; the empty value is all of them. */
export function ServerSelect({ servers, value, onChange, className = 'select' }: { servers: readonly ServerRecord[] | null | undefined; value: string; onChange: (serverId: string) => void; className?: string }) {
  return (
    <select className={className} aria-label="Server" value={value} onChange={(event) => onChange(event.target.value)}>
      <option value="">All servers</option>
      <ServerOptions servers={servers} />
    </select>
  );
}

/**
 * One option per server, drawn again only when the list itself changes: a large fleet has thousands, and the
 * screens around the select draw again with every keystroke and answer.
 */
export const ServerOptions = memo(function ServerOptions({ servers }: { servers: readonly ServerRecord[] | null | undefined }) {
  return (servers ?? []).map((server) => (
    <option key={server.id} value={server.id}>
      {server.name}
    </option>
  ));
});
