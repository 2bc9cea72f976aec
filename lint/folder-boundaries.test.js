// The folder boundaries rule judges each import by where it leads, whatever way it is written.
import { describe, it } from 'node:test';
import { RuleTester } from 'eslint';
import { folderBoundaries } from './folder-boundaries.js';

RuleTester.describe = describe;
RuleTester.it = it;

const root = '/repo';
const zones = [
  { path: 'ui/core', allow: ['ui/core', 'ui/build-settings.ts'] },
  { path: 'ui/shared', allow: ['ui/core', 'ui/shared'] },
  { path: 'ui/fleet', allow: ['ui/core', 'ui/shared', 'ui/fleet'] },
  { path: 'ui/catalog', allow: ['ui/core', 'ui/shared', 'ui/catalog'] },
  { path: 'ui', deny: ['ui/fleet', 'ui/catalog'] },
  { path: 'ui/screen-table.tsx' },
];
const options = [{ root, zones }];
const at = (file, code) => ({ filename: `${root}/${file}`, code, options });

new RuleTester({ languageOptions: { ecmaVersion: 2022, sourceType: 'module' } }).run('folder-boundaries', folderBoundaries, {
  valid: [
    at('ui/core/frame/Frame.tsx', "import { useSession } from '../session-context.ts';"),
    at('ui/core/App.tsx', "import { buildSettings } from '../build-settings.ts';"),
    at('ui/core/App.tsx', "import { createRoot } from 'react-dom/client';"),
    at('ui/shared/BotControls.tsx', "import { request } from '../core/request.ts';"),
    at('ui/fleet/BotsPage.tsx', "import { BotControls } from '../shared/BotControls.tsx';\nimport './bots-page.css';"),
    at('ui/catalog/event-kit/Kit.tsx', "import { x } from '../kits/x.ts';"),
    at('ui/screen-table.tsx', "const BotsPage = () => import('./fleet/BotsPage.tsx');"),
    at('dev-service/src/main.ts', "import { x } from '../../ui/fleet/x.ts';"),
  ],
  invalid: [
    [at('ui/core/frame/bots-entry.ts', "import { botStatus } from '../../shared/bot-status.ts';"), 'notAllowed'],
    [at('ui/core/App.tsx', "export { BotsPage } from '../fleet/BotsPage.tsx';"), 'notAllowed'],
    [at('ui/core/App.tsx', "const page = import('../fleet/BotsPage.tsx');"), 'notAllowed'],
    [at('ui/shared/BotControls.tsx', "import { rows } from '../fleet/bot-rows.ts';"), 'notAllowed'],
    [at('ui/fleet/BotsPage.tsx', "import { Kit } from '../catalog/event-kit/Kit.tsx';"), 'notAllowed'],
    [at('ui/fleet/BotsPage.tsx', "import { screenTable } from '../screen-table.tsx';"), 'notAllowed'],
    [at('ui/testing/helper.ts', "import { BotsPage } from '../fleet/BotsPage.tsx';"), 'denied'],
  ].map(([test, messageId]) => ({ ...test, errors: [{ messageId }] })),
});
