import type { ReactNode } from 'react';
import type { Loaded } from '../use-service-data.ts';
import { ErrorBanner } from './ErrorBanner.tsx';

/**
 * A screen's loaded part: the `ErrorBanner` with "Try again" when the load failed, the placeholder (skeleton rows,
 * say) until the first answer, then the content drawn from the data. After a failure the content shows only with
 * data loaded before it, so a failed load never reads as an empty list.
 */
export function LoadedView<T>({
  loaded,
  placeholder,
  failure = (error) => error,
  children,
}: {
  loaded: Loaded<T>;
  placeholder: ReactNode;
  /** The banner's sentence for the failure's text ("Couldn't load your kits: …"). */
  failure?: (error: string) => string;
  children: (data: T) => ReactNode;
}) {
  const { data, error } = loaded;
  return (
    <>
      {error !== null && <ErrorBanner message={failure(error)} retry={loaded.retry} />}
      {data !== undefined ? children(data) : error === null && placeholder}
    </>
  );
}
