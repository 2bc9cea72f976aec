import { memo } from 'react';
import { SearchBox } from './SearchBox.tsx';
import './grid-list.css';

export interface FilterBarProps<F extends string> {
  /** The chips, in their order. */
  filters: readonly F[];
  labelOf: (filter: F) => string;
  chosen: F;
  /** Each chip's count; null while the list loads, which also disables the chips. */
  counts: Readonly<Record<F, number>> | null;
  search: string;
  searchLabel: string;
  searchPlaceholder: string;
  searchClassName?: string;
  onFilter: (filter: F) => void;
  onSearch: (search: string) => void;
}

function FilterBarOf<F extends string>(props: FilterBarProps<F>) {
  const { filters, labelOf, chosen, counts, onFilter } = props;
  return (
    <div className="list-filter-bar">
      <div className="list-filter-chips" role="group" aria-label="Show">
        {filters.map((each) => (
          <button key={each} type="button" className="chip" aria-pressed={chosen === each} disabled={counts === null} onClick={() => onFilter(each)}>
            {labelOf(each)}
            {counts && (
              <>
                {' '}
                <span className="chip-count">{counts[each]}</span>
              </>
            )}
          </button>
        ))}
      </div>
      <SearchBox
        value={props.search}
        label={props.searchLabel}
        placeholder={props.searchPlaceholder}
        className={props.searchClassName}
        onChange={props.onSearch}
      />
    </div>
  );
}

/** The filter chips with their counts, and the search field at their right. Drawn again only when its input changes. */
export const FilterBar = memo(FilterBarOf) as typeof FilterBarOf;
