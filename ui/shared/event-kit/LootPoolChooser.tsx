import { NumberField } from '../../core/blocks/NumberField.tsx';
import { entriesPhrase, lootPoolHint, maxRolls, type PoolChoice } from './loot-pool-hint.ts';
import './loot-pool-chooser.css';

export interface LootPoolChooserProps {
  /** The feed's pools. */
  pools: readonly PoolChoice[];
  poolId: string | null;
  picks: number;
  onChange: (poolId: string | null, picks: number) => void;
  disabled?: boolean;
}

const noPool = '';

/** Which loot pool an event gives from, and how many entries it picks. A pool deleted since counts as none. */
export function LootPoolChooser({ pools, poolId, picks, onChange, disabled = false }: LootPoolChooserProps) {
  const known = poolId !== null && pools.some((pool) => pool.id === poolId);
  return (
    <div className="loot-pool-chooser">
      <div className="loot-pool-chooser-row">
        <select
          className="select loot-pool-chooser-list"
          aria-label="Loot pool"
          value={known ? poolId : noPool}
          disabled={disabled}
          onChange={(event) => onChange(event.target.value === noPool ? null : event.target.value, picks)}
        >
          <option value={noPool}>Pick a loot pool…</option>
          {pools.map((pool) => (
            <option key={pool.id} value={pool.id}>
              {`${pool.name} (${entriesPhrase(pool.entries.length)})`}
            </option>
          ))}
        </select>
        <span>picks</span>
        <NumberField
          value={picks}
          onChange={(next) => {
            if (next !== null) onChange(poolId, next);
          }}
          min={1}
          max={maxRolls}
          label="Entries picked"
          width={64}
          disabled={disabled}
        />
        <span>at random</span>
      </div>
      <p className="loot-pool-chooser-hint">{lootPoolHint(pools, poolId, picks)}</p>
    </div>
  );
}
