import './raw-line.css';

/** The raw game text behind an explanation, on one quiet line; nothing without text. */
export function RawLine({ raw }: { raw?: string | null }) {
  if (!raw) return null;
  return (
    <div className="raw-line" title={raw}>
      {raw}
    </div>
  );
}
