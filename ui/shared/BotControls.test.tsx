import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { BotControls, type BotControlsProps } from './BotControls.tsx';

type Shape = Pick<BotControlsProps, 'autoJoin' | 'startRequested' | 'hasServer' | 'state' | 'connected' | 'operator'>;

const customer: Shape = { autoJoin: true, startRequested: false, hasServer: true, state: 'running', connected: true };

function renderControls(shape: Partial<Shape>, handlers: Partial<Pick<BotControlsProps, 'onAutoJoin' | 'onAction'>> = {}) {
  const onAutoJoin = handlers.onAutoJoin ?? vi.fn(async () => undefined);
  const onAction = handlers.onAction ?? vi.fn(async () => undefined);
  render(<BotControls {...customer} {...shape} onAutoJoin={onAutoJoin} onAction={onAction} />);
  return { onAutoJoin, onAction };
}

/** Each shown button: its name, and its tooltip when it can't be pressed. */
function buttons(): string[] {
  return screen.queryAllByRole('button').map((button) => {
    const reason = button.closest('[title]')?.getAttribute('title');
    return (button as HTMLButtonElement).disabled ? `${button.textContent} (${reason ?? 'disabled'})` : (button.textContent ?? '');
  });
}

function deferred() {
  let resolve: () => void = () => undefined;
  let reject: (error: Error) => void = () => undefined;
  const promise = new Promise<void>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

describe('BotControls', () => {
  it.each<[string, Partial<Shape>, string[]]>([
    ['auto-join on, running', {}, ['Restart']],
    ['auto-join on, idle', { state: 'idle' }, ["Restart (Restart works while it's running)"]],
    ['auto-join on, PC offline', { connected: false }, ["Restart (Its PC isn't connected)"]],
    ['auto-join on, no server', { hasServer: false, connected: false }, ['Restart (Put it on a server first)']],
    ['manual, at rest', { autoJoin: false, state: 'stopped' }, ['Start']],
    ['manual, no server', { autoJoin: false, hasServer: false, state: 'idle' }, ['Start (Put it on a server first)']],
    ['manual, started', { autoJoin: false, startRequested: true }, ['Stop', 'Restart']],
    ['manual, started, still launching', { autoJoin: false, startRequested: true, state: 'launching' }, ['Stop', "Restart (Restart works while it's running)"]],
    ['operator, manual, at rest, crashed', { autoJoin: false, state: 'crashed', operator: true }, ['Start', 'Restart']],
    ['operator, PC offline', { operator: true, connected: false }, ["Restart (Its PC isn't connected)"]],
  ])('%s: %j', (_, shape, expected) => {
    renderControls(shape);
    expect(buttons()).toEqual(expected);
  });

  it.each([
    [true, 'Starts and joins its server on its own, and comes back after a crash.'],
    [false, 'Only runs when you press Start.'],
  ])('auto-join %s explains itself', (autoJoin, line) => {
    renderControls({ autoJoin });
    expect(screen.getByRole('switch', { name: 'Auto-join' })).toHaveAttribute('aria-checked', String(autoJoin));
    expect(screen.getByText(line)).toBeInTheDocument();
    expect(screen.getByText("Restart closes the game and puts the bot back in its PC's launch queue.")).toBeInTheDocument();
  });

  it('while an action runs, everything is disabled and the pressed button spins; then it is idle again', async () => {
    const pending = deferred();
    const { onAction } = renderControls({ autoJoin: false, startRequested: true }, { onAction: vi.fn(() => pending.promise) });
    fireEvent.click(screen.getByRole('button', { name: 'Stop' }));
    expect(onAction).toHaveBeenCalledWith('stop');
    expect(screen.getByRole('button', { name: 'Stop' })).toHaveAttribute('aria-busy', 'true');
    expect(screen.getByRole('button', { name: 'Stop' }).querySelector('.spin')).not.toBeNull();
    expect(screen.getByRole('button', { name: 'Restart' })).toBeDisabled();
    expect(screen.getByRole('switch', { name: 'Auto-join' })).toBeDisabled();
    fireEvent.click(screen.getByRole('button', { name: 'Stop' }));
    expect(onAction).toHaveBeenCalledTimes(1);

    await act(async () => pending.reject(new Error('refused')));
    expect(screen.getByRole('button', { name: 'Stop' })).toBeEnabled();
    expect(screen.getByRole('button', { name: 'Stop' })).not.toHaveAttribute('aria-busy');
    expect(screen.getByRole('switch', { name: 'Auto-join' })).toBeEnabled();
  });

  it('the switch shows the new position while its change runs, and the old one after a failure', async () => {
    const pending = deferred();
    const { onAutoJoin } = renderControls({ autoJoin: false, state: 'stopped' }, { onAutoJoin: vi.fn(() => pending.promise) });
    fireEvent.click(screen.getByRole('switch', { name: 'Auto-join' }));
    expect(onAutoJoin).toHaveBeenCalledWith(true);
    expect(screen.getByRole('switch', { name: 'Auto-join' })).toHaveAttribute('aria-checked', 'true');
    expect(screen.getByRole('switch', { name: 'Auto-join' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Start' })).toBeDisabled();
    await act(async () => pending.reject(new Error('refused')));
    expect(screen.getByRole('switch', { name: 'Auto-join' })).toHaveAttribute('aria-checked', 'false');
    expect(screen.getByRole('switch', { name: 'Auto-join' })).toBeEnabled();
  });
});
