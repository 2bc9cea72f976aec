import { AppLink } from '../AppLink.tsx';
import './logs-link.css';

/** The logs screen's address for a filter: "/logs?" and the filter as query keys, in the given order. */
export function logsAddress(filter: Readonly<Record<string, string>>): string {
  return `/logs?${new URLSearchParams(Object.entries(filter)).toString()}`;
}

/** A link to the logs screen, filtered. */
export function LogsLink({ filter, label = 'See all in Logs' }: { filter: Readonly<Record<string, string>>; label?: string }) {
  return (
    <AppLink className="logs-link" to={logsAddress(filter)}>
      {label}
    </AppLink>
  );
}
