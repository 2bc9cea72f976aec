import { LoaderCircle } from 'lucide-react';
import { useState } from 'react';
import { LogsLink } from '../../core/blocks/LogsLink.tsx';
import { NumberField } from '../../core/blocks/NumberField.tsx';
import { withQuery } from '../../core/service-path.ts';
import { useAccess } from '../../core/use-access.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { useEconomyValues } from '../economy/use-economy-values.ts';
import { LedgerList } from './LedgerList.tsx';
import { SegmentedChoice } from './SegmentedChoice.tsx';
import { formatDuration, formatPoints, type Wallet } from './wallet-format.ts';
import './wallet.css';

export type AdjustMode = 'give' | 'take' | 'set';

const modes: readonly (readonly [AdjustMode, string])[] = [
  ['give', 'Give'],
  ['take', 'Take'],
  ['set', 'Set to'],
];
const buttonTexts: Readonly<Record<AdjustMode, string>> = { give: 'Give', take: 'Take', set: 'Set' };

/** Whether the change button may be pressed: an amount, and above 0 unless setting. */
export function mayAdjust(mode: AdjustMode, amount: number | null, busy: boolean): boolean {
  return !busy && amount !== null && (mode === 'set' || amount > 0);
}

function plural(n: number): string {
  return `${n} ${n === 1 ? 'day' : 'days'}`;
}

function Tile({ caption, value, under }: { caption: string; value: string; under?: string | null }) {
  return (
    <div className="wallet-tile">
      <div className="wallet-caption">{caption}</div>
      <div className="wallet-value">{value}</div>
      {under ? <div className="wallet-under">{under}</div> : null}
    </div>
  );
}

/** One player's points, playtime and streak with the latest history; give, take or set for allowed users. */
export function PlayerWallet({ xuid }: { xuid: string | null }) {
  const { currency } = useEconomyValues();
  if (xuid === null) {
    return (
      <div className="wallet">
        <h3 className="wallet-heading">{currency} and playtime</h3>
        <p className="wallet-note">Not until their XUID is known. It comes from the bot’s player list.</p>
      </div>
    );
  }
  return <KnownWallet key={xuid} xuid={xuid} currency={currency} />;
}

function KnownWallet({ xuid, currency }: { xuid: string; currency: string }) {
  const wallet = useServiceData<Wallet>(withQuery('/account/economy/wallet', { xuid }));
  const mayChange = useAccess().can('editEconomy');
  const [mode, setMode] = useState<AdjustMode>('give');
  const [amount, setAmount] = useState<number | null>(null);
  const [note, setNote] = useState('');
  const change = useServiceAction(wallet.reload);
  const busy = change.running.has('adjust');
  const data = wallet.data;
  const failure = change.error ?? wallet.error;

  const send = () => {
    if (amount === null) return;
    change.run('adjust', 'POST', '/account/economy/adjust', { xuid, mode, amount, note: note.trim() }).then(
      () => {
        setAmount(null);
        setNote('');
      },
      // The failure shows below the form; amount and reason stay.
      () => undefined,
    );
  };

  return (
    <div className="wallet">
      <div className="wallet-tiles">
        <Tile caption={currency} value={data ? formatPoints(data.balance) : '…'} under={data?.rank ? `#${data.rank}` : null} />
        <Tile caption="Played" value={data ? formatDuration(data.playtimeSec) : '…'} under={data ? `${formatDuration(data.playtimeWeekSec)} this week` : null} />
        <Tile caption="Streak" value={data ? plural(data.streak) : '…'} />
      </div>
      {mayChange && (
        <>
          <form
            className="wallet-form"
            onSubmit={(event) => {
              event.preventDefault();
              if (mayAdjust(mode, amount, busy)) send();
            }}
          >
            <SegmentedChoice label="Change" choices={modes} value={mode} onChange={setMode} />
            <NumberField value={amount} onChange={setAmount} min={0} max={1_000_000_000} step={1} label={`${currency} amount`} placeholder="Amount" width={120} />
            <input className="text-field" type="text" maxLength={120} placeholder="Why (shown in the history)" aria-label="Why" value={note} onChange={(event) => setNote(event.target.value)} />
            <button type="submit" className="button button-primary" disabled={!mayAdjust(mode, amount, busy)} aria-busy={busy || undefined}>
              {busy && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
              {buttonTexts[mode]}
            </button>
          </form>
          {failure !== null && (
            <p role="alert" className="wallet-error">
              {failure}
            </p>
          )}
        </>
      )}
      {data && data.ledger.length > 0 && (
        <>
          <div className="wallet-history-head">
            <h3 className="wallet-heading">{currency} history</h3>
            <LogsLink filter={{ types: 'points', player: `x:${xuid}` }} label="See all" />
          </div>
          <LedgerList entries={data.ledger} showPlayer={false} />
        </>
      )}
    </div>
  );
}
