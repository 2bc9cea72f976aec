// The UI's folder boundaries as a lint rule: each folder names the folders its files may import from. A path in an
// import is resolved against the importing file, so `../fleet/x.ts` and `../../fleet/x.ts` are judged alike, which
// `no-restricted-imports` patterns (matched on the written text) cannot do.
import path from 'node:path';

/** The folder (or file) of `zones` that holds `file`, the most specific first; null when none does. */
function zoneOf(zones, file) {
  let best = null;
  for (const zone of zones) {
    const inside = file === zone.path || file.startsWith(`${zone.path}/`);
    if (inside && (!best || zone.path.length > best.path.length)) best = zone;
  }
  return best;
}

function within(target, places) {
  return places.some((place) => target === place || target.startsWith(`${place}/`));
}

/** @type {import('eslint').Rule.RuleModule} */
export const folderBoundaries = {
  meta: {
    type: 'problem',
    docs: { description: 'Imports between the UI folders follow the layout: core knows no screen, screens meet only in the route table' },
    schema: [
      {
        type: 'object',
        properties: {
          root: { type: 'string' },
          zones: {
            type: 'array',
            items: {
              type: 'object',
              properties: {
                path: { type: 'string' },
                allow: { type: 'array', items: { type: 'string' } },
                deny: { type: 'array', items: { type: 'string' } },
              },
              required: ['path'],
              additionalProperties: false,
            },
          },
        },
        required: ['root', 'zones'],
        additionalProperties: false,
      },
    ],
    messages: {
      notAllowed: '{{from}} may import only from {{allowed}}; {{target}} is outside.',
      denied: '{{from}} may not import {{target}}: {{reason}}.',
    },
  },
  create(context) {
    const { root, zones } = context.options[0];
    const file = path.relative(root, context.filename).split(path.sep).join('/');
    const zone = zoneOf(zones, file);
    if (!zone) return {};

    function check(node) {
      const source = node.source;
      if (!source || source.type !== 'Literal' || typeof source.value !== 'string') return;
      const written = source.value;
      if (!written.startsWith('.')) return; // packages are not folders of ours
      const target = path.posix.normalize(path.posix.join(path.posix.dirname(file), written));
      if (zone.allow && !within(target, zone.allow)) {
        context.report({
          node: source,
          messageId: 'notAllowed',
          data: { from: zone.path, allowed: zone.allow.join(', '), target },
        });
      } else if (zone.deny && within(target, zone.deny)) {
        context.report({
          node: source,
          messageId: 'denied',
          data: { from: file, target, reason: 'only the route table composes screens' },
        });
      }
    }

    return {
      ImportDeclaration: check,
      ExportNamedDeclaration: check,
      ExportAllDeclaration: check,
      ImportExpression: check,
    };
  },
};
