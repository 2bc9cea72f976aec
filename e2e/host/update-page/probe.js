// Drives the update commands from inside the real host, one step at a time as the test
// harness (playing the service at the build's base URL) says, and reports each answer.
const service = 'http://127.0.0.1:18941';
const call = (command) => window.webkit.messageHandlers.quillon.postMessage({ command, args: {} });
const report = (body) => fetch(`${service}/probe/report`, { method: 'POST', body: JSON.stringify(body) });

async function settle(promise) {
  try {
    return { ok: true, value: await promise };
  } catch (error) {
    return { ok: false, error: error instanceof Error ? error.message : String(error) };
  }
}

async function run() {
  await report({ step: 'started' });
  for (;;) {
    const step = await (await fetch(`${service}/probe/next`)).text();
    if (step === 'check') await report({ step, result: await settle(call('update_check')) });
    else if (step === 'install') await report({ step, result: await settle(call('update_install')) });
    else if (step === 'idle') await new Promise((resolve) => setTimeout(resolve, 200));
    else return;
  }
}

run().catch((error) => report({ step: 'crashed', error: String(error) }));
