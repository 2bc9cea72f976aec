import { fireEvent, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { serviceBase, stubService, type Answer } from '../core/testing/fake-service.ts';
import { renderInFrame } from '../core/testing/screen-frame.tsx';
import { sessionFixture } from '../core/testing/session-fixture.ts';
import { settleAnswers } from '../core/testing/settle.ts';
import { DeleteAccountScreen } from './DeleteAccountScreen.tsx';

function renderScreen(answer: () => Answer, session = sessionFixture()) {
  const calls = stubService(serviceBase, answer);
  const { session: value } = renderInFrame(<DeleteAccountScreen />, { session });
  return { calls, value };
}

describe('Delete account', () => {
  it('others see only why they cannot', () => {
    const { calls } = renderScreen(() => ({ status: 204 }), sessionFixture({ owner: false, permissions: ['users.manage'] }));
    expect(screen.getByText('Only the account owner can do this')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Delete my account' })).toBeNull();
    expect(calls).toHaveLength(0);
  });

  it.each([
    ['fwu_x', 'delete', false],
    ['fwu_x', 'DELETE ', false],
    ['', 'DELETE', false],
    ['fwu_x', 'DELETE', true],
  ])('token %j and confirmation %j: enabled %s', (token, typed, enabled) => {
    renderScreen(() => ({ status: 204 }));
    fireEvent.change(screen.getByLabelText('Your current token'), { target: { value: token } });
    fireEvent.change(screen.getByLabelText('Type DELETE to confirm'), { target: { value: typed } });
    expect(screen.getByRole('button', { name: 'Delete my account' }).hasAttribute('disabled')).toBe(!enabled);
  });

  it('sends the token as typed, then ends everything without a sign-out request', async () => {
    const { calls, value } = renderScreen(() => ({ status: 204 }));
    expect(screen.getByText("This deletes Anna’s tribe straight away and signs everyone out. We can't get it back.")).toBeInTheDocument();
    // The address comes from the build settings.
    expect(screen.getByText(/If you might be owed a refund, email support@fenwarden\.example first\./)).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Your current token'), { target: { value: ' fwu_x' } });
    fireEvent.change(screen.getByLabelText('Type DELETE to confirm'), { target: { value: 'DELETE' } });
    fireEvent.click(screen.getByRole('button', { name: 'Delete my account' }));
    await settleAnswers();
    expect(calls.map((call) => `${call.method} ${call.path} ${call.body ?? ''}`)).toEqual(['POST /account/delete {"current":" fwu_x","confirm":"DELETE"}']);
    expect(value.accountDeleted).toHaveBeenCalledTimes(1);
    expect(value.logout).not.toHaveBeenCalled();
  });

  it('a refusal stays on the screen with its text, both fields kept and the button enabled again', async () => {
    const { value } = renderScreen(() => ({ status: 400, body: { error: "That isn't your current token." } }));
    fireEvent.change(screen.getByLabelText('Your current token'), { target: { value: 'fwu_wrong' } });
    fireEvent.change(screen.getByLabelText('Type DELETE to confirm'), { target: { value: 'DELETE' } });
    fireEvent.click(screen.getByRole('button', { name: 'Delete my account' }));
    await settleAnswers();
    expect(screen.getByText("That isn't your current token.")).toBeInTheDocument();
    expect(screen.getByLabelText('Your current token')).toHaveValue('fwu_wrong');
    expect(screen.getByLabelText('Type DELETE to confirm')).toHaveValue('DELETE');
    expect(screen.getByRole('button', { name: 'Delete my account' })).toBeEnabled();
    expect(value.accountDeleted).not.toHaveBeenCalled();
  });
});
