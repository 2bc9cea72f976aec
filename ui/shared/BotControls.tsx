import { LoaderCircle, Play, RotateCw, Square, type LucideIcon } from 'lucide-react';
import { useEffect, useId, useRef, useState } from 'react';
import { Switch } from '../core/blocks/Switch.tsx';
import './bot-controls.css';

export type BotAction = 'start' | 'stop' | 'restart';
type Busy = 'auto' | BotAction;

export interface BotControlsProps {
  autoJoin: boolean;
  startRequested: boolean;
  hasServer: boolean;
  /** The bot's state word, live first. */
  state: string;
  /** Its PC is connected. */
  connected: boolean;
  /** The operator board: Restart always shows and needs no running state. */
  operator?: boolean;
  /** Resolves when the change is done (and shown); a rejection puts the control back as it was. */
  onAutoJoin: (next: boolean) => Promise<unknown>;
  onAction: (action: BotAction) => Promise<unknown>;
}

export const botControlTexts = {
  autoJoinOn: 'Starts and joins its server on its own, and comes back after a crash.',
  autoJoinOff: 'Only runs when you press Start.',
  noServer: 'Put it on a server first',
  notConnected: "Its PC isn't connected",
  notRunning: "Restart works while it's running",
  restartNote: "Restart closes the game and puts the bot back in its PC's launch queue.",
} as const;

export interface BotButtons {
  start: { shown: boolean; disabledReason: string | null };
  stop: { shown: boolean; disabledReason: string | null };
  restart: { shown: boolean; disabledReason: string | null };
}

/** Which buttons show and, for each, why it is disabled (null when it may be pressed). */
export function botButtons(props: Pick<BotControlsProps, 'autoJoin' | 'startRequested' | 'hasServer' | 'state' | 'connected' | 'operator'>): BotButtons {
  const { autoJoin, startRequested, hasServer, state, connected, operator = false } = props;
  let restartReason: string | null = null;
  if (!hasServer) restartReason = botControlTexts.noServer;
  else if (!connected) restartReason = botControlTexts.notConnected;
  else if (!operator && state !== 'running') restartReason = botControlTexts.notRunning;
  return {
    start: { shown: !autoJoin && !startRequested, disabledReason: hasServer ? null : botControlTexts.noServer },
    stop: { shown: !autoJoin && startRequested, disabledReason: null },
    restart: { shown: autoJoin || startRequested || operator, disabledReason: restartReason },
  };
}

function ControlButton({
  label,
  icon: Icon,
  look,
  running,
  disabled,
  reason,
  onPress,
}: {
  label: string;
  icon: LucideIcon;
  look: 'primary' | 'secondary';
  running: boolean;
  disabled: boolean;
  /** Why it can't be pressed; its tooltip. */
  reason: string | null;
  onPress: () => void;
}) {
  const reasonId = useId();
  const button = (
    <button
      type="button"
      className={`button button-${look}`}
      disabled={disabled || reason !== null}
      aria-busy={running || undefined}
      aria-describedby={reason ? reasonId : undefined}
      onClick={onPress}
    >
      {running ? <LoaderCircle className="spin" size={14} aria-hidden="true" /> : <Icon size={14} aria-hidden="true" />}
      {label}
    </button>
  );
  if (!reason) return button;
  // A disabled button gets no pointer events in every browser, so the tooltip sits on a wrapper.
  return (
    <span className="bot-control-wrap" title={reason}>
      {button}
      <span id={reasonId} className="visually-hidden">
        {reason}
      </span>
    </span>
  );
}

/**
 * Auto-join, Start, Stop and Restart of one bot. One change runs at a time: while it runs, every control is
 * disabled and the pressed button spins; when it fails, the controls are as before (the page shows the error).
 */
export function BotControls(props: BotControlsProps) {
  const { autoJoin, onAutoJoin, onAction } = props;
  const [busy, setBusy] = useState<Busy | null>(null);
  const [pendingAutoJoin, setPendingAutoJoin] = useState<boolean | null>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const run = (which: Busy, change: () => Promise<unknown>) => {
    if (busy) return;
    setBusy(which);
    const settle = () => {
      if (!mounted.current) return;
      setBusy(null);
      setPendingAutoJoin(null);
    };
    change().then(settle, settle);
  };

  // While the switch's change runs, it already shows the new position.
  const shownAutoJoin = busy === 'auto' && pendingAutoJoin !== null ? pendingAutoJoin : autoJoin;
  const buttons = botButtons(props);
  const actions: { action: BotAction; label: string; icon: LucideIcon; look: 'primary' | 'secondary' }[] = [
    { action: 'start', label: 'Start', icon: Play, look: 'primary' },
    { action: 'stop', label: 'Stop', icon: Square, look: 'secondary' },
    { action: 'restart', label: 'Restart', icon: RotateCw, look: 'secondary' },
  ];
  const shown = actions.filter(({ action }) => buttons[action].shown);

  return (
    <div className="bot-controls">
      <div className="bot-controls-auto">
        <div className="bot-controls-auto-text">
          <div className="bot-controls-title">Auto-join</div>
          <div className="bot-controls-line">{shownAutoJoin ? botControlTexts.autoJoinOn : botControlTexts.autoJoinOff}</div>
        </div>
        <Switch
          checked={shownAutoJoin}
          label="Auto-join"
          disabled={busy !== null}
          onChange={(next) => {
            setPendingAutoJoin(next);
            run('auto', () => onAutoJoin(next));
          }}
        />
      </div>
      {shown.length > 0 && (
        <div className="bot-controls-buttons">
          {shown.map(({ action, label, icon, look }) => (
            <ControlButton
              key={action}
              label={label}
              icon={icon}
              look={look}
              running={busy === action}
              disabled={busy !== null}
              reason={buttons[action].disabledReason}
              onPress={() => run(action, () => onAction(action))}
            />
          ))}
        </div>
      )}
      <p className="bot-controls-note">{botControlTexts.restartNote}</p>
    </div>
  );
}
