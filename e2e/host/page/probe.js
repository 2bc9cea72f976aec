// Runs inside the real host window and reports what the page could and could not do to
// the test harness listening on the service origin.
const service = 'http://127.0.0.1:18931';
const outside = 'http://127.0.0.1:18932';
const results = { violations: [] };
document.addEventListener('securitypolicyviolation', (event) => {
  results.violations.push(event.violatedDirective);
});

const call = (command, args) => window.webkit.messageHandlers.quillon.postMessage({ command, args });
const settle = async (promise) => {
  try {
    return { ok: true, value: await promise };
  } catch (error) {
    return { ok: false, error: error instanceof Error ? error.message : String(error) };
  }
};

async function run() {
  results.hostFlag = window.__QUILLON_HOST__ === true;
  try {
    // eslint-disable-next-line no-eval
    results.eval = eval('1 + 1');
  } catch (error) {
    results.eval = `blocked: ${error.name}`;
  }
  results.archiveFetch = await settle(fetch('/probe.json').then((r) => r.json()));
  results.missingPath = await settle(fetch('/ark/icons/Nothing_Icon.webp').then((r) => r.text()));
  results.serviceFetch = await settle(fetch(`${service}/inside`).then((r) => r.text()));
  results.outsideFetch = await settle(fetch(`${outside}/outside`).then((r) => r.text()));

  results.computerName = await settle(call('computer_name', {}));
  results.secretSet = await settle(call('secret_set', { name: 'session', value: 'round trip 🦖 ü' }));
  results.secretGet = await settle(call('secret_get', { name: 'session' }));
  results.secretDelete = await settle(call('secret_delete', { name: 'session' }));
  results.secretAfterDelete = await settle(call('secret_get', { name: 'session' }));
  results.unknownSecret = await settle(call('secret_set', { name: 'token', value: 'x' }));
  results.unknownCommand = await settle(call('format_disk', {}));
  results.badArguments = await settle(call('secret_get', 'session'));
  results.parallel = await Promise.all([settle(call('computer_name', {})), settle(call('secret_get', { name: 'saved-sign-in' }))]);

  document.title = 'Changed by the page';
  results.documentTitle = document.title;
  await fetch(`${service}/results`, { method: 'POST', body: JSON.stringify(results) });
}

// A page script tries to move the window to another origin in every way it can without the
// user; had one worked, this page would be gone and never report.
async function probeNavigation() {
  const link = document.createElement('a');
  link.href = `${outside}/nav-link`;
  document.body.append(link);
  link.click();
  const opened = window.open(`${outside}/nav-open`);
  const frame = document.createElement('iframe');
  frame.src = `${outside}/nav-frame`;
  document.body.append(frame);
  location.href = `${outside}/nav-location`;
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const navigation = {
    stayedAt: location.href,
    windowOpened: opened !== null,
    bridgeStillAnswers: await settle(call('computer_name', {})),
  };
  await fetch(`${service}/navigation`, { method: 'POST', body: JSON.stringify(navigation) });
}

run()
  .catch((error) => fetch(`${service}/results`, { method: 'POST', body: JSON.stringify({ crashed: String(error) }) }))
  .then(probeNavigation)
  .catch((error) => fetch(`${service}/navigation`, { method: 'POST', body: JSON.stringify({ crashed: String(error) }) }));
