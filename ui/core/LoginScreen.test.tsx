import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it } from 'vitest';
import { LoginScreen } from './LoginScreen.tsx';
import { clearFallbackMemory } from './secret-store.ts';
import { SessionProvider } from './SessionProvider.tsx';
import { signInFailureMessage } from './sign-in-message.ts';
import { installHostWithStore } from './testing/fake-host.ts';
import { stubService, type AnswerScript } from './testing/fake-service.ts';
import { sessionFixture } from './testing/session-fixture.ts';
import { useSession } from './session-context.ts';

const base = 'http://127.0.0.1:8080';
const recognisedSubtitle = 'Signed in as anna last time on this computer.';
const defaultSubtitle = 'Use the username and token your account owner gave you.';

function SignedInMarker() {
  const { session } = useSession();
  return session ? <p>signed in as {session.me.user.username}</p> : null;
}

async function renderScreen(script: AnswerScript, saved?: { username: string; token: string }) {
  installHostWithStore(saved ? { 'saved-sign-in': JSON.stringify(saved) } : {});
  const calls = stubService(base, script);
  render(
    <SessionProvider backend={base}>
      <LoginScreen />
      <SignedInMarker />
    </SessionProvider>,
  );
  await screen.findByRole('heading', { name: 'Sign in' });
  return calls;
}

const fields = {
  username: () => screen.getByLabelText('Username'),
  token: () => screen.getByLabelText('Token'),
  remember: () => screen.getByRole('checkbox', { name: 'Remember me on this computer' }),
  submit: () => screen.getByRole('button', { name: /Sign in|Signing in…/ }),
};

beforeEach(() => clearFallbackMemory());

describe('sign-in failure message', () => {
  it.each([
    ['Failed to fetch', "Can't reach the Fenwarden server. Check your internet connection and try again."],
    ['NetworkError when attempting to fetch resource.', "Can't reach the Fenwarden server. Check your internet connection and try again."],
    ['Load failed', "Can't reach the Fenwarden server. Check your internet connection and try again."],
    ['Wrong Username or Token', 'Wrong username or token. If your token was changed, paste the new one.'],
    ['user disabled', 'user disabled'],
    ['login failed (502)', 'login failed (502)'],
  ])('%s', (text, message) => {
    expect(signInFailureMessage(text)).toBe(message);
  });
});

describe('sign-in screen', () => {
  it('starts empty with the username focused, and enables "Sign in" only when both fields hold text', async () => {
    const user = userEvent.setup();
    await renderScreen(() => ({ status: 500 }));
    expect(screen.getByText(defaultSubtitle)).toBeInTheDocument();
    expect(screen.getByText('Server: 127.0.0.1:8080')).toBeInTheDocument();
    expect(fields.token()).toHaveAttribute('placeholder', 'fwu_…');
    expect(fields.token()).toHaveAttribute('type', 'password');
    expect(fields.username()).toHaveFocus();
    expect(fields.remember()).not.toBeChecked();
    expect(screen.queryByRole('button', { name: 'Forget the saved sign-in' })).toBeNull();
    expect(fields.submit()).toBeDisabled();
    await user.type(fields.username(), 'anna');
    await user.type(fields.token(), '   ');
    expect(fields.submit()).toBeDisabled();
    await user.type(fields.token(), 'fwu_a');
    expect(fields.submit()).toBeEnabled();
  });

  it('signs in with the trimmed values, showing "Signing in…" while it waits', async () => {
    const user = userEvent.setup();
    let answer: () => void = () => undefined;
    const calls = await renderScreen(
      () =>
        new Promise((resolve) => {
          answer = () => resolve({ status: 200, body: sessionFixture() });
        }),
    );
    await user.type(fields.username(), '  anna ');
    await user.type(fields.token(), ' fwu_good  {Enter}');
    expect(fields.submit()).toHaveTextContent('Signing in…');
    expect(fields.submit()).toBeDisabled();
    answer();
    await screen.findByText('signed in as anna');
    expect(JSON.parse(calls[0]?.body ?? '{}')).toMatchObject({ username: 'anna', token: 'fwu_good' });
  });

  it('recognises a remembered sign-in until a field changes', async () => {
    const user = userEvent.setup();
    await renderScreen(() => ({ status: 500 }), { username: 'anna', token: 'fwu_saved' });
    expect(screen.getByText(recognisedSubtitle)).toBeInTheDocument();
    expect(fields.username()).toHaveValue('anna');
    expect(fields.remember()).toBeChecked();
    expect(fields.submit()).toHaveFocus();
    await user.type(fields.token(), 'x');
    expect(screen.getByText(defaultSubtitle)).toBeInTheDocument();
  });

  it('a refused remembered token empties the token field and drops the recognition', async () => {
    const user = userEvent.setup();
    await renderScreen(() => ({ status: 401, body: { error: 'wrong username or token' } }), {
      username: 'anna',
      token: 'fwu_saved',
    });
    await user.click(fields.submit());
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Wrong username or token. If your token was changed, paste the new one.',
    );
    expect(fields.token()).toHaveValue('');
    expect(fields.username()).toHaveValue('anna');
    expect(screen.getByText(defaultSubtitle)).toBeInTheDocument();
    expect(fields.submit()).toHaveTextContent('Sign in');
  });

  it('a service out of reach gets the connection message and keeps the fields', async () => {
    const user = userEvent.setup();
    await renderScreen(() => 'network-failure');
    await user.type(fields.username(), 'anna');
    await user.type(fields.token(), 'fwu_x');
    await user.click(fields.submit());
    expect(await screen.findByRole('alert')).toHaveTextContent(
      "Can't reach the Fenwarden server. Check your internet connection and try again.",
    );
    expect(fields.token()).toHaveValue('fwu_x');
    expect(fields.submit()).toBeEnabled();
  });

  it('"Forget the saved sign-in" empties the form and forgets the sign-in', async () => {
    const user = userEvent.setup();
    await renderScreen(() => ({ status: 500 }), { username: 'anna', token: 'fwu_saved' });
    await user.click(screen.getByRole('button', { name: 'Forget the saved sign-in' }));
    expect(fields.username()).toHaveValue('');
    expect(fields.token()).toHaveValue('');
    expect(fields.remember()).not.toBeChecked();
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Forget the saved sign-in' })).toBeNull());
  });
});
