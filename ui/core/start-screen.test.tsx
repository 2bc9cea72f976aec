import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from './App.tsx';
import { placeholderScreens } from './frame/placeholder-screens.tsx';
import { clearFallbackMemory } from './secret-store.ts';
import { startScreenMarkup } from './start-screen-markup.tsx';
import { resumeFlagKey, resumeFlagScript, resumingClass, startScreenId } from './start-screen.ts';
import { stubService } from './testing/fake-service.ts';
import { FakeWebSocket } from './testing/fake-web-socket.ts';
import { installHostWithStore } from './testing/fake-host.ts';
import { sessionFixture } from './testing/session-fixture.ts';

const base = 'http://127.0.0.1:8080';

/** The start document as the build makes it: the empty root and the drawn form beside it. */
function startDocument() {
  document.body.innerHTML = `<div id="root"></div><div id="${startScreenId}">${startScreenMarkup()}</div>`;
  return document.getElementById('root')!;
}

const copy = () => document.getElementById(startScreenId);
const copyField = (name: string) => copy()!.querySelector<HTMLInputElement>(`input[name="${name}"]`)!;

function serve() {
  return stubService(base, (call) => {
    if (call.path === '/auth/session') return { status: 200, body: sessionFixture() };
    if (call.path === '/auth/logout') return { status: 204 };
    if (call.path === '/snapshot') return { status: 200, body: { servers: [], unassigned: [] } };
    if (call.path.startsWith('/account/overview')) return { status: 200, body: { bots: [], servers: [], stats: null, activity: [] } };
    return { status: 404 };
  });
}

beforeEach(() => {
  clearFallbackMemory();
  FakeWebSocket.reset();
  vi.stubGlobal('WebSocket', FakeWebSocket);
  localStorage.clear();
  window.history.replaceState(null, '', '/#/login');
});

afterEach(() => {
  document.documentElement.classList.remove(resumingClass);
  document.body.innerHTML = '';
});

describe('the drawn start screen', () => {
  it('is the blank sign-in form that submits nowhere, with the username focused', () => {
    const container = startDocument();
    const form = copy()!.querySelector('form')!;
    expect(form.getAttribute('method')).toBe('dialog');
    expect(copyField('username').hasAttribute('autofocus')).toBe(true);
    expect(copy()!.querySelector('h1')?.textContent).toBe('Sign in');
    expect(copy()!.querySelector('button[type="submit"]')?.hasAttribute('disabled')).toBe(true);
    expect(container.childElementCount).toBe(0);
  });

  it('reads as the form the program draws', async () => {
    const drawn = startScreenMarkup();
    installHostWithStore({});
    serve();
    render(<App screens={placeholderScreens} />);
    const form = (await screen.findByRole('heading', { name: 'Sign in' })).closest('main')!;
    const holder = document.createElement('div');
    holder.innerHTML = drawn;
    expect(holder.textContent).toBe(form.textContent);
  });

  it('gives way to the program in the commit that draws the form, keeping what was typed and where', async () => {
    const container = startDocument();
    copyField('username').value = 'anna';
    copyField('token').value = 'fwu_half';
    copyField('token').focus();
    serve();
    render(<App screens={placeholderScreens} />, { container });
    // The copy's own heading is there from the start: wait for the program's commit that replaces it.
    await waitFor(() => expect(copy()).toBeNull());
    expect(screen.getByLabelText('Username')).toHaveValue('anna');
    expect(screen.getByLabelText('Token')).toHaveValue('fwu_half');
    expect(screen.getByLabelText('Token')).toHaveFocus();
  });

  it('stays hidden and carries nothing over where the start resumes', async () => {
    const container = startDocument();
    document.documentElement.classList.add(resumingClass);
    copyField('username').value = 'typed-while-hidden';
    serve();
    render(<App screens={placeholderScreens} />, { container });
    // The copy's own heading is there from the start: wait for the program's commit that replaces it.
    await waitFor(() => expect(copy()).toBeNull());
    expect(screen.getByLabelText('Username')).toHaveValue('');
    expect(document.documentElement.classList.contains(resumingClass)).toBe(false);
  });
});

describe('a start that read the store before the program ran', () => {
  it.each([
    ['nothing kept', { session: null, saved: null }, 'Sign in', ''],
    ['a saved sign-in', { session: null, saved: { username: 'anna', token: 'fwu_kept' } }, 'Sign in', 'anna'],
  ])('draws its first screen in the first commit (%s)', (_, stored, heading, username) => {
    const container = startDocument();
    serve();
    render(<App screens={placeholderScreens} stored={stored} />, { container });
    expect(screen.getByRole('heading', { name: heading })).toBeInTheDocument();
    expect(screen.getByLabelText('Username')).toHaveValue(username);
    expect(copy()).toBeNull();
  });

  it('goes straight into the frame with a kept session', () => {
    const container = startDocument();
    document.documentElement.classList.add(resumingClass);
    window.history.replaceState(null, '', '/#/bots');
    serve();
    render(<App screens={placeholderScreens} stored={{ session: sessionFixture(), saved: null }} />, { container });
    expect(screen.getByRole('navigation', { name: 'Main' })).toBeInTheDocument();
    expect(copy()).toBeNull();
  });
});

describe('the resume flag', () => {
  it('the first script hides the form only when the flag says the start resumes', () => {
    for (const [stored, hidden] of [
      ['resume', true],
      [null, false],
      ['something else', false],
    ] as const) {
      localStorage.clear();
      if (stored) localStorage.setItem(resumeFlagKey, stored);
      document.documentElement.classList.remove(resumingClass);
      const script = document.createElement('script');
      script.textContent = resumeFlagScript;
      document.head.append(script);
      script.remove();
      expect(document.documentElement.classList.contains(resumingClass), String(stored)).toBe(hidden);
    }
  });

  it("is the one inline script the window's policy allows, by its hash", () => {
    // The host's policy names the hash of the exact text; a changed script would silently stop running there.
    const policy = readFileSync(path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../host/src/core/content_policy.cpp'), 'utf8');
    const hash = createHash('sha256').update(resumeFlagScript).digest('base64');
    expect(policy.match(/'sha256-[A-Za-z0-9+/=]+'/g)).toEqual([`'sha256-${hash}'`]);
  });

  it('follows the session and the saved sign-in: set while either is kept, cleared when neither is', async () => {
    const user = userEvent.setup();
    serve();
    render(<App screens={placeholderScreens} />);
    await screen.findByRole('heading', { name: 'Sign in' });
    expect(localStorage.getItem(resumeFlagKey)).toBeNull();

    await user.type(screen.getByLabelText('Username'), 'anna');
    await user.type(screen.getByLabelText('Token'), 'fwu_good{Enter}');
    await screen.findByRole('button', { name: 'Sign out' });
    await waitFor(() => expect(localStorage.getItem(resumeFlagKey)).toBe('resume'));

    await user.click(screen.getByRole('button', { name: 'Sign out' }));
    await screen.findByRole('heading', { name: 'Sign in' });
    await waitFor(() => expect(localStorage.getItem(resumeFlagKey)).toBeNull());

    // Signed in with "Remember me", then out: the saved sign-in is offered next time, so the blank form stays hidden.
    await user.type(screen.getByLabelText('Username'), 'anna');
    await user.type(screen.getByLabelText('Token'), 'fwu_good');
    await user.click(screen.getByRole('checkbox', { name: 'Remember me on this computer' }));
    await user.click(screen.getByRole('button', { name: 'Sign in' }));
    await user.click(await screen.findByRole('button', { name: 'Sign out' }));
    await screen.findByRole('heading', { name: 'Sign in' });
    await waitFor(() => expect(localStorage.getItem(resumeFlagKey)).toBe('resume'));
  });
});
