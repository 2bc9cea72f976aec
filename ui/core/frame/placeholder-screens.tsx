import type { ComponentType } from 'react';
import { accountScreens, operatorScreens, screenTitle, type AppPath, type ScreenTable } from '../app-routes.ts';
import { ScreenPlaceholder } from './ScreenPlaceholder.tsx';

/** A screen that names itself and says it is not there yet. */
export function placeholderScreen(path: AppPath): ComponentType {
  const title = screenTitle(path);
  const Placeholder = () => <ScreenPlaceholder title={title} />;
  Placeholder.displayName = `Placeholder(${path})`;
  return Placeholder;
}

/** Every address with its placeholder: the starting point of a route table, and a table for tests. */
export const placeholderScreens = Object.fromEntries(
  ([...Object.keys(operatorScreens), ...Object.keys(accountScreens)] as AppPath[]).map((path) => [
    path,
    placeholderScreen(path),
  ]),
) as ScreenTable;
