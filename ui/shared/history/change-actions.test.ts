import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';
import { changeActionLabels } from './history-labels.ts';

// The local service is written against the contract, not against this code, so its change actions are read from its
// source: every `addAudit({ action })` and every call of a route's `audit(…)` helper.

const serviceSource = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../dev-service/src');
const actionKey = /^[a-z-]+\.[a-z-]+$/;

/** The texts an expression can be: a literal, or either side of a choice between them. */
function textsOf(node: ts.Expression): string[] | null {
  if (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node)) return [node.text];
  if (ts.isParenthesizedExpression(node)) return textsOf(node.expression);
  if (ts.isConditionalExpression(node)) {
    const [yes, no] = [textsOf(node.whenTrue), textsOf(node.whenFalse)];
    return yes && no ? [...yes, ...no] : null;
  }
  return null;
}

function writtenActions(): { actions: Set<string>; unreadable: string[] } {
  const actions = new Set<string>();
  const unreadable: string[] = [];
  const files = readdirSync(serviceSource, { recursive: true, encoding: 'utf8' }).filter((file) => file.endsWith('.ts'));
  for (const file of files) {
    const source = ts.createSourceFile(file, readFileSync(path.join(serviceSource, file), 'utf8'), ts.ScriptTarget.Latest, true);
    const visit = (node: ts.Node): void => {
      if (ts.isCallExpression(node)) {
        const callee = ts.isPropertyAccessExpression(node.expression) ? node.expression.name.text : node.expression.getText(source);
        if (callee === 'addAudit') {
          const [record] = node.arguments;
          const action = record && ts.isObjectLiteralExpression(record)
            ? record.properties.find((property) => property.name?.getText(source) === 'action')
            : undefined;
          if (action && ts.isPropertyAssignment(action)) {
            const texts = textsOf(action.initializer);
            // A name passed on (a helper's parameter, the demo's table) is checked where its text is written.
            if (texts) texts.forEach((text) => actions.add(text));
            else if (!ts.isIdentifier(action.initializer)) unreadable.push(`${file}: ${action.initializer.getText(source)}`);
          }
        } else if (callee === 'audit') {
          for (const argument of node.arguments) textsOf(argument)?.filter((text) => actionKey.test(text)).forEach((text) => actions.add(text));
        }
      }
      ts.forEachChild(node, visit);
    };
    visit(source);
  }
  return { actions, unreadable };
}

describe('change action labels', () => {
  it('label every change action the local service writes', () => {
    const { actions, unreadable } = writtenActions();
    // Guards the scan itself: an action built from pieces cannot be checked, and finding almost none means it broke.
    expect(unreadable).toEqual([]);
    expect(actions.size).toBeGreaterThan(15);
    expect([...actions].filter((action) => !Object.hasOwn(changeActionLabels, action))).toEqual([]);
  });
});
