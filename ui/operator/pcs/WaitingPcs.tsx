import { Check } from 'lucide-react';
import { useId } from 'react';
import { ShortTimeStamp } from '../../shared/ShortTimeStamp.tsx';
import { PcQuestionStrip } from './PcQuestionStrip.tsx';
import type { PcActions, PcQuestion } from './PcsScreen.tsx';
import { pcTexts, type PcRecord } from './pc-rules.ts';

/** The PCs that registered and wait for an operator: approve, or turn down after a question. */
export function WaitingPcs({
  pcs,
  question,
  actions,
  onAsk,
}: {
  pcs: readonly PcRecord[];
  question: PcQuestion | null;
  actions: PcActions;
  onAsk: (question: PcQuestion | null) => void;
}) {
  const headingId = useId();
  return (
    <section className="panel pcs-waiting" aria-labelledby={headingId}>
      <h2 id={headingId} className="pcs-waiting-heading">
        {pcTexts.waitingHeading}
      </h2>
      {pcs.map((pc) => {
        const busy = actions.busy(pc.id);
        const asking = question?.id === pc.id && question.kind === 'remove';
        return (
          <div key={pc.id} className="pcs-waiting-line">
            <div className="pcs-waiting-text">
              <div className="medium">{pc.name}</div>
              <div className="text-12 muted">
                Registered <ShortTimeStamp at={pc.createdAt} />
                {pc.lastSeen !== null && (
                  <>
                    , last tried <ShortTimeStamp at={pc.lastSeen} />
                  </>
                )}
                {pcTexts.warning}
              </div>
            </div>
            {asking ? (
              <PcQuestionStrip
                question={pcTexts.removeQuestion}
                label={pcTexts.remove}
                busy={busy}
                onKeep={() => onAsk(null)}
                onConfirm={() => void actions.reject(pc.id)}
              />
            ) : (
              <span className="pcs-actions">
                <button
                  type="button"
                  className="button button-secondary button-small"
                  data-pc-ask={`remove:${pc.id}`}
                  onClick={() => onAsk({ id: pc.id, kind: 'remove' })}
                >
                  {pcTexts.turnDown}
                </button>
                <button type="button" className="button button-primary button-small" disabled={busy} onClick={() => void actions.approve(pc.id)}>
                  <Check size={14} aria-hidden="true" />
                  {pcTexts.approve}
                </button>
              </span>
            )}
          </div>
        );
      })}
    </section>
  );
}
