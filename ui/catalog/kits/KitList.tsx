import { contentsLine, type Kit } from './kit-form.ts';

/** The account's kits, one row each in the service's order; the open one is marked. */
export function KitList({ kits, openId, onOpen }: { kits: readonly Kit[]; openId: string | null; onOpen: (kit: Kit) => void }) {
  if (kits.length === 0) return <p className="kit-list-empty">No kits yet.</p>;
  return (
    <ul className="kit-list" aria-label="Kits">
      {kits.map((kit) => (
        <li key={kit.id}>
          <button type="button" className={kit.id === openId ? 'kit-row kit-row-open' : 'kit-row'} aria-current={kit.id === openId || undefined} onClick={() => onOpen(kit)}>
            <span className="kit-row-top">
              <span className="mono kit-row-name">/kit {kit.name}</span>
              {!kit.enabled && <span className="kit-off-badge">Off</span>}
            </span>
            <span className="kit-row-contents">{contentsLine(kit)}</span>
            {kit.rulesSummary !== undefined && (
              <span className="kit-row-rules" title={kit.rulesSummary}>
                {kit.rulesSummary}
              </span>
            )}
          </button>
        </li>
      ))}
    </ul>
  );
}
