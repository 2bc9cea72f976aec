import type { ServerRecord } from '../../core/overview-types.ts';

/** Narrows a list to one of the account's servers; the empty value is all of them. */
export function ServerSelect({ servers, value, onChange, className = 'select' }: { servers: readonly ServerRecord[] | null | undefined; value: string; onChange: (serverId: string) => void; className?: string }) {
  return (
    <select className={className} aria-label="Server" value={value} onChange={(event) => onChange(event.target.value)}>
      <option value="">All servers</option>
      {(servers ?? []).map((server) => (
        <option key={server.id} value={server.id}>
          {server.name}
        </option>
      ))}
    </select>
  );
}
