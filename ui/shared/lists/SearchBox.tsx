import { Search } from 'lucide-react';
import { memo } from 'react';
import './search-box.css';

/**
 * A search field with a magnifier. Escape empties it and does nothing else; with an empty search the Escape is left
 * to the page (which closes its side panel with it). Drawn again only when its own input changes: React writes an
 * input's name and type again each time it draws it, and a filter bar draws with every live change of its counts.
 */
export const SearchBox = memo(function SearchBox({
  value,
  label,
  placeholder,
  className,
  onChange,
}: {
  value: string;
  /** The field's accessible name. */
  label: string;
  placeholder: string;
  /** Added to the box, to size it in its toolbar (in a filter bar: --list-search-width, --list-search-min-width). */
  className?: string;
  onChange: (value: string) => void;
}) {
  return (
    <label className={className ? `list-search ${className}` : 'list-search'}>
      <Search className="list-search-icon" size={14} aria-hidden="true" />
      <input
        className="text-field"
        type="search"
        placeholder={placeholder}
        aria-label={label}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== 'Escape' || value === '') return;
          event.preventDefault();
          onChange('');
        }}
      />
    </label>
  );
});
