import { withOperator } from '../auth/guard.ts';
import type { Deps } from '../deps.ts';
import { badRequest, notFound } from '../http/errors.ts';
import { noContent, ok } from '../http/reply.ts';
import type { RequestContext, Router } from '../http/router.ts';
import { bool, checkBody, optional, text } from '../http/validate.ts';
import { approveMachine, PC_TEXTS, rejectMachine, renameMachine, turnMachineOff } from '../pcs/machines.ts';
import type { Store } from '../store.ts';
import type { Machine } from '../store/pcs.ts';
import { machineViews } from '../pcs/machine-view.ts';

export const PC_NAME_MAX = 64;

const changeBody = {
  name: optional(text({ trim: true, min: 1, max: PC_NAME_MAX })),
  disabled: optional(bool),
};

function machineOf(store: Store, ctx: RequestContext): Machine {
  const machine = store.pcs.get(ctx.params.id ?? '');
  if (!machine) throw notFound("There's no PC with this id.");
  return machine;
}

/**
 * The operators' PCs: the list with connection, launch queue and load, approval or turning down of waiting PCs,
 * renaming, and turning PCs off and on. Every change is recorded in the platform's audit.
 */
export function registerAdminPcRoutes(router: Router, deps: Deps): void {
  const { store, clock } = deps;
  const audit = (by: string, action: string, detail: string): void => {
    store.history.addAudit({ accountId: null, at: clock.now(), by, action, detail });
  };

  router.get(
    '/admin/machines',
    withOperator(deps, () => ok(machineViews(store, store.pcs.all()))),
  );

  router.post(
    '/admin/machines/:id/approve',
    withOperator(deps, (ctx, auth) => {
      const machine = machineOf(store, ctx);
      store.transaction(() => {
        const done = approveMachine(deps, machine, auth.user.username);
        audit(auth.user.username, done === 'approved' ? 'machine.approve' : 'machine.restore', done === 'approved'
          ? `Approved ${machine.name} with ${machine.windowsUsers.length} Windows users`
          : `Turned ${machine.name} back on`);
      });
      return noContent();
    }),
  );

  router.post(
    '/admin/machines/:id/reject',
    withOperator(deps, (ctx, auth) => {
      const machine = machineOf(store, ctx);
      store.transaction(() => {
        rejectMachine(store, machine);
        audit(auth.user.username, 'machine.reject', `Turned down ${machine.name}`);
      });
      return noContent();
    }),
  );

  router.patch(
    '/admin/machines/:id',
    withOperator(deps, async (ctx, auth) => {
      const machine = machineOf(store, ctx);
      const input = checkBody(await ctx.body(), changeBody);
      if (input.name === undefined && input.disabled === undefined) throw badRequest('Give name or disabled.');
      if (input.disabled === false) throw badRequest(PC_TEXTS.turnOnWithApprove);
      const by = auth.user.username;
      store.transaction(() => {
        if (input.name !== undefined && input.name !== machine.name) {
          const before = machine.name;
          renameMachine(store, machine, input.name);
          audit(by, 'machine.edit', `Renamed ${before} to ${machine.name}`);
        }
        if (input.disabled === true) {
          turnMachineOff(deps, machine);
          audit(by, 'machine.revoke', `Turned ${machine.name} off`);
        }
      });
      return noContent();
    }),
  );
}
