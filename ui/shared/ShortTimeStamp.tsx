import { fullTimeStamp, shortTimeStamp, type TimeInput } from './short-time-stamp.ts';

/** A list's time: the short form, with the full local date and time as tooltip. */
export function ShortTimeStamp({ at, className }: { at: TimeInput; className?: string }) {
  const date = at instanceof Date ? at : new Date(at);
  const valid = !Number.isNaN(date.getTime());
  return (
    <time className={className} dateTime={valid ? date.toISOString() : undefined} title={fullTimeStamp(at) || undefined}>
      {shortTimeStamp(at)}
    </time>
  );
}
