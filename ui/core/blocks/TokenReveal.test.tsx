import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { TokenReveal } from './TokenReveal.tsx';

/** A clipboard that holds one text, and can be told to refuse. */
class FakeClipboard {
  text = 'before';
  refuseWrite = false;
  refuseRead = false;
  writeText = vi.fn(async (text: string) => {
    if (this.refuseWrite) throw new DOMException('not allowed', 'NotAllowedError');
    this.text = text;
  });
  readText = vi.fn(async () => {
    if (this.refuseRead) throw new DOMException('not allowed', 'NotAllowedError');
    return this.text;
  });
}

let clipboard: FakeClipboard;
const token = 'fwu_9f8e7d6c5b4a';

beforeEach(() => {
  vi.useFakeTimers();
  clipboard = new FakeClipboard();
  vi.stubGlobal('navigator', { ...navigator, clipboard });
});

async function press(name: string) {
  await act(async () => {
    fireEvent.click(screen.getByRole('button', { name }));
  });
}

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

describe('TokenReveal', () => {
  it('is brought into view with the focus on Copy when it appears (the form that asked may be scrolled away)', () => {
    const scrolled = vi.fn();
    Element.prototype.scrollIntoView = scrolled;
    try {
      render(<TokenReveal label="Their token" token={token} onDone={() => undefined} />);
      expect(scrolled).toHaveBeenCalledWith({ block: 'nearest' });
      expect(screen.getByRole('button', { name: 'Copy' })).toHaveFocus();
    } finally {
      // jsdom has none of its own.
      delete (Element.prototype as Partial<Element>).scrollIntoView;
    }
  });

  it('shows the token once with its note; Copy becomes Copied and the clipboard is emptied after 60 s', async () => {
    render(<TokenReveal label="New token for ben" token={token} onDone={() => undefined} />);
    expect(screen.getByText('New token for ben')).toBeInTheDocument();
    expect(
      screen.getByText(
        "Copy it now. It's only shown this once; a lost token can be replaced. A copy is cleared from the clipboard after a minute.",
      ),
    ).toBeInTheDocument();
    expect(screen.getByText(token)).toBeInTheDocument();

    await press('Copy');
    expect(clipboard.text).toBe(token);
    expect(screen.getByRole('button', { name: 'Copied' })).toBeInTheDocument();
    await advance(59_999);
    expect(clipboard.text).toBe(token);
    await advance(1);
    expect(clipboard.text).toBe('');
    expect(screen.getByRole('button', { name: 'Copied' })).toBeInTheDocument();
  });

  it('leaves something copied meanwhile in the clipboard', async () => {
    render(<TokenReveal label="Key" token={token} onDone={() => undefined} />);
    await press('Copy');
    await advance(30_000);
    clipboard.text = 'a note the user copied';
    await advance(30_000);
    expect(clipboard.text).toBe('a note the user copied');
    expect(clipboard.writeText).toHaveBeenCalledTimes(1);
  });

  it('still empties the clipboard when the reveal was closed before the minute', async () => {
    const onDone = vi.fn();
    const view = render(<TokenReveal label="Key" token={token} onDone={onDone} />);
    await press('Copy');
    await press('Done');
    expect(onDone).toHaveBeenCalledTimes(1);
    view.unmount();
    await advance(60_000);
    expect(clipboard.text).toBe('');
  });

  it('ignores clipboard errors: a refused copy keeps "Copy", a refused read leaves the clipboard alone', async () => {
    render(<TokenReveal label="Key" token={token} onDone={() => undefined} />);
    clipboard.refuseWrite = true;
    await press('Copy');
    expect(screen.getByRole('button', { name: 'Copy' })).toBeInTheDocument();
    await advance(60_000);
    expect(clipboard.text).toBe('before');

    clipboard.refuseWrite = false;
    await press('Copy');
    clipboard.refuseRead = true;
    await advance(60_000);
    expect(clipboard.text).toBe(token);
  });
});
