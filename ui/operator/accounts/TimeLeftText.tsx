import type { AccountEntry } from '../accounts-list.ts';
import { timeLeft } from './account-rules.ts';
import { accountTexts } from './account-texts.ts';

/** How long the plan still runs: "No end", the red "Ended 5 Mar", or "12 days (5 Mar)". */
export function TimeLeftText({ account }: { account: Pick<AccountEntry, 'expiresAt' | 'daysLeft'> }) {
  const left = timeLeft(account);
  if (left.kind === 'no-end') return <span className="account-secondary">{accountTexts.noEnd}</span>;
  if (left.kind === 'ended') return <span className="tone-text-err">{accountTexts.ended + left.date}</span>;
  return (
    <span>
      {left.days} <span className="muted">({left.date})</span>
    </span>
  );
}
