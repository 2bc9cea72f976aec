import { useEffect, useRef } from 'react';
import { saveBarTexts } from './SaveBar.tsx';
import './leave-question.css';

/**
 * The question a screen shows while someone leaves it with unsaved changes (above its list or in its panel; the
 * SaveBar asks in its own bar). "Keep editing" takes the keyboard, so Enter or Escape-then-Enter never loses work.
 */
export function LeaveQuestion({ onStay, onLeave }: { onStay: () => void; onLeave: () => void }) {
  const keepButton = useRef<HTMLButtonElement>(null);
  useEffect(() => keepButton.current?.focus(), []);
  return (
    <div className="leave-question tinted tinted-warn" role="group" aria-label={saveBarTexts.leaveQuestion}>
      <span className="leave-question-text">{saveBarTexts.leaveQuestion}</span>
      <button ref={keepButton} type="button" className="button button-secondary button-small" onClick={onStay}>
        {saveBarTexts.keepEditing}
      </button>
      <button type="button" className="button button-danger button-small" onClick={onLeave}>
        {saveBarTexts.leave}
      </button>
    </div>
  );
}
