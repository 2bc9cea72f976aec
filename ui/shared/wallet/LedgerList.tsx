import { ShortTimeStamp } from '../ShortTimeStamp.tsx';
import { formatPoints, ledgerKindLabel, type LedgerEntry } from './wallet-format.ts';
import './wallet.css';

/** Changes to wallets, as the service orders them; "Loading…" while there are none yet. */
export function LedgerList({ entries, showPlayer }: { entries: readonly LedgerEntry[] | null | undefined; showPlayer: boolean }) {
  if (entries == null) return <p className="ledger-note">Loading…</p>;
  if (entries.length === 0) return <p className="ledger-note">Nothing yet.</p>;
  return (
    <ul className="ledger-list">
      {entries.map((entry) => (
        <li key={entry.id} className="ledger-row">
          <span className={`ledger-amount ${entry.amount >= 0 ? 'tone-text-ok' : 'tone-text-err'}`}>
            {entry.amount >= 0 ? '+' : ''}
            {formatPoints(entry.amount)}
          </span>
          <span className="ledger-what cell-ellipsis">
            {showPlayer && <strong className="ledger-player">{entry.gamertag ?? 'Unknown'}</strong>}
            {ledgerKindLabel(entry.reason)}
            {entry.detail ? `: ${entry.detail}` : ''}
            {entry.by ? ` by ${entry.by}` : ''}
          </span>
          <span className="ledger-balance muted" title="Balance after">
            {formatPoints(entry.balance)}
          </span>
          <ShortTimeStamp className="ledger-time muted" at={entry.at} />
        </li>
      ))}
    </ul>
  );
}
