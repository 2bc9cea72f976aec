import { Search } from 'lucide-react';
import { memo } from 'react';
import { statusGroups } from '../core/bot-status.ts';
import { groupFilters, type GroupCounts, type GroupFilter } from './bot-rows.ts';

function filterLabel(filter: GroupFilter): string {
  return filter === 'all' ? 'All' : statusGroups[filter].label;
}

/** The group chips with their counts, and the search field. */
export const BotFilterBar = memo(function BotFilterBar({
  filter,
  counts,
  search,
  onFilter,
  onSearch,
}: {
  filter: GroupFilter;
  /** null while the bots are loading. */
  counts: GroupCounts | null;
  search: string;
  onFilter: (filter: GroupFilter) => void;
  onSearch: (search: string) => void;
}) {
  return (
    <div className="bot-filter-bar">
      <div className="bot-filter-chips" role="group" aria-label="Show">
        {groupFilters.map((each) => (
          <button
            key={each}
            type="button"
            className="chip"
            aria-pressed={filter === each}
            disabled={counts === null}
            onClick={() => onFilter(each)}
          >
            {filterLabel(each)}
            {counts && (
              <>
                {' '}
                <span className="chip-count">{counts[each]}</span>
              </>
            )}
          </button>
        ))}
      </div>
      <label className="bot-search">
        <Search className="bot-search-icon" size={14} aria-hidden="true" />
        <input
          className="text-field"
          type="search"
          placeholder="Search bots"
          aria-label="Search bots"
          value={search}
          onChange={(event) => onSearch(event.target.value)}
          onKeyDown={(event) => {
            // Escape empties the search and does nothing else; with an empty search it is left to the page.
            if (event.key !== 'Escape' || search === '') return;
            event.preventDefault();
            onSearch('');
          }}
        />
      </label>
    </div>
  );
});
