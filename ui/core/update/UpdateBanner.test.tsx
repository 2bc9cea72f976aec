import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../testing/fake-host.ts';
import { UPDATE_CHECK_INTERVAL_MS } from './update-offer.ts';
import { UpdateBanner } from './UpdateBanner.tsx';

type Answer = (command: string) => Promise<unknown>;

function host(answer: Answer) {
  return installFakeHost((command) => answer(command));
}

async function flush() {
  await act(async () => {
    await Promise.resolve();
  });
}

describe('UpdateBanner', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
    delete window.__QUILLON_HOST__;
    delete window.webkit;
  });

  it('checks at start and every 6 hours; a result replaces the last one, a failure keeps it', async () => {
    const answers: Array<() => Promise<unknown>> = [
      () => Promise.resolve(null),
      () => Promise.resolve({ version: '0.2.4', notes: 'Faster' }),
      () => Promise.reject(new Error('offline')),
      () => Promise.resolve(null),
    ];
    const post = host(() => answers.shift()!());
    render(<UpdateBanner />);
    await flush();
    expect(post).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('status')).toBeNull();

    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS - 1));
    expect(post).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(post).toHaveBeenCalledTimes(2);
    expect(screen.getByRole('status')).toHaveTextContent('Version 0.2.4 is ready');
    expect(screen.getByRole('status')).toHaveTextContent('The app restarts to finish updating.');

    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS));
    expect(post).toHaveBeenCalledTimes(3);
    expect(screen.getByText('Version 0.2.4 is ready')).toBeInTheDocument(); // failure left the offer

    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS));
    expect(post).toHaveBeenCalledTimes(4);
    expect(screen.queryByRole('status')).toBeNull(); // null replaced it
  });

  it.each(['Later', 'Close'])('"%s" hides the offer for the rest of the run while checks go on', async (button) => {
    const post = host(() => Promise.resolve({ version: '0.3.0', notes: null }));
    render(<UpdateBanner />);
    await flush();
    fireEvent.click(screen.getByRole('button', { name: button }));
    expect(screen.queryByRole('status')).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS));
    expect(post).toHaveBeenCalledTimes(2);
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('installs, shows "Updating…", and after a failure offers the button again with the error', async () => {
    let failInstall: (reason: Error) => void = () => {};
    host((command) =>
      command === 'update_install'
        ? new Promise((_, reject) => (failInstall = reject))
        : Promise.resolve({ version: '0.2.4', notes: null }),
    );
    render(<UpdateBanner />);
    await flush();
    fireEvent.click(screen.getByRole('button', { name: 'Restart and update' }));

    expect(screen.getByRole('button', { name: 'Updating…' })).toBeDisabled();
    expect(screen.getByRole('status')).toHaveTextContent("Downloading and installing. The app restarts when it's done.");
    expect(screen.queryByRole('button', { name: 'Later' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Close' })).toBeNull();

    await act(async () => failInstall(new Error("there's no newer version")));
    expect(screen.getByRole('status')).toHaveTextContent("Couldn't update: there's no newer version");
    expect(screen.getByRole('button', { name: 'Restart and update' })).toBeEnabled();

    fireEvent.click(screen.getByRole('button', { name: 'Restart and update' }));
    expect(screen.queryByText(/Couldn't update/)).toBeNull(); // cleared on the new try
  });

  it('makes no check and shows nothing outside the host', async () => {
    const post = vi.fn();
    window.webkit = { messageHandlers: { quillon: { postMessage: post } } };
    render(<UpdateBanner />);
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS * 2));
    expect(post).not.toHaveBeenCalled();
    expect(screen.queryByRole('status')).toBeNull();
  });
});
