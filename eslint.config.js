// Lint for the UI and the tests around it: typescript-eslint with type information, the rules of hooks, and the
// folder boundaries of ui/ (lint/folder-boundaries.js). `npm run lint` fails on any warning.
import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';
import { folderBoundaries } from './lint/folder-boundaries.js';

const root = import.meta.dirname;
const settings = 'ui/build-settings.ts';
const subsystems = ['ui/fleet', 'ui/servers', 'ui/catalog', 'ui/community', 'ui/account', 'ui/operator'];

const zones = [
  // The core knows no screen.
  { path: 'ui/core', allow: ['ui/core', settings] },
  // The pieces every screen may use.
  { path: 'ui/shared', allow: ['ui/core', 'ui/shared', settings] },
  // A screen uses the core, the shared pieces and its own folder (catalog/event-kit is catalog's), never another
  // screen's folder.
  ...subsystems.map((folder) => ({ path: folder, allow: ['ui/core', 'ui/shared', folder, settings] })),
  // Only the route table, and the start module that mounts it, compose the screens.
  { path: 'ui', deny: subsystems },
  { path: 'ui/screen-table.tsx' },
  { path: 'ui/main.tsx' },
  { path: 'ui/mount-app.tsx' },
];

const testFiles = ['ui/**/*.test.{ts,tsx}', 'ui/**/testing/**', 'e2e/**/*.ts'];

export default defineConfig(
  { ignores: ['build/**', 'node_modules/**', 'host/**', 'dev-service/**', 'assets/**', '**/*.d.ts'] },
  {
    files: ['ui/**/*.{ts,tsx}', 'e2e/**/*.ts'],
    extends: [js.configs.recommended, tseslint.configs.recommendedTypeChecked],
    languageOptions: {
      parserOptions: { projectService: true, tsconfigRootDir: root },
      globals: { ...globals.browser, ...globals.node },
    },
    rules: {
      // React calls event handlers and drops what they return; an async handler catches its own failures.
      '@typescript-eslint/no-misused-promises': ['error', { checksVoidReturn: { attributes: false } }],
      // node:test runs the promises that describe() and it() return.
      '@typescript-eslint/no-floating-promises': [
        'error',
        { allowForKnownSafeCalls: [{ from: 'package', package: 'node:test', name: ['describe', 'it', 'test', 'suite'] }] },
      ],
    },
  },
  {
    files: ['ui/**/*.{ts,tsx}'],
    extends: [reactHooks.configs.flat.recommended],
    plugins: { local: { rules: { 'folder-boundaries': folderBoundaries } } },
    rules: {
      'react-hooks/exhaustive-deps': 'error',
      'local/folder-boundaries': ['error', { root, zones }],
    },
  },
  {
    files: testFiles,
    rules: {
      // Fakes stand in for asynchronous interfaces; `async` is the plain way for them to answer with a promise.
      '@typescript-eslint/require-await': 'off',
      // Test probes hand a hook's value out to the test through a variable of the test file.
      'react-hooks/globals': 'off',
    },
  },
  {
    // The page the host window test loads: plain script in the web view.
    files: ['e2e/host/page/**/*.js'],
    extends: [js.configs.recommended],
    languageOptions: { globals: globals.browser },
    rules: { 'no-eval': 'error' },
  },
  {
    files: ['*.js', 'lint/**/*.js'],
    extends: [js.configs.recommended],
    languageOptions: { globals: globals.node },
  },
);
