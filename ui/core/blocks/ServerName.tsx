import type { ReactNode } from 'react';
import './server-name.css';

function statusWords(status: string | null | undefined): { tone: 'up' | 'down' | 'unknown'; text: string } {
  if (!status) return { tone: 'unknown', text: 'Server status not known yet' };
  if (status === 'started') return { tone: 'up', text: 'Server is up' };
  return { tone: 'down', text: `Server is ${status} on Nitrado` };
}

/** A game server's name with a dot for its Nitrado status, and an optional second line. */
export function ServerName({
  name,
  status,
  secondLine,
}: {
  name: string;
  /** Nitrado's status word; "started" when up. */
  status?: string | null;
  secondLine?: ReactNode;
}) {
  const { tone, text } = statusWords(status);
  return (
    <div className="server-name">
      <div className="server-name-line">
        <span className={`server-dot server-dot-${tone}`} role="img" aria-label={text} title={text} />
        <span className="server-name-text" title={name}>
          {name}
        </span>
      </div>
      {secondLine != null && secondLine !== '' && <div className="server-name-second">{secondLine}</div>}
    </div>
  );
}
