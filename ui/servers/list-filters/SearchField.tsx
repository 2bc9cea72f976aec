import { Search } from 'lucide-react';
import './list-filters.css';

/** A list's search box with the magnifier inside it; `className` sizes it in its toolbar. */
export function SearchField({ className, label, placeholder, value, onChange }: { className: string; label: string; placeholder: string; value: string; onChange: (text: string) => void }) {
  return (
    <div className={`search-field ${className}`}>
      <Search className="search-field-icon" size={14} aria-hidden="true" />
      <input className="text-field" type="search" aria-label={label} placeholder={placeholder} value={value} onChange={(event) => onChange(event.target.value)} />
    </div>
  );
}
