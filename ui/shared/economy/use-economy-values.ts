import { useServiceData } from '../../core/use-service-data.ts';
import { currencyName, economyPath, type EconomyAnswer } from './economy-types.ts';

export interface EconomyValues {
  /** "Points" until the settings arrive or when they cannot be read. */
  readonly currency: string;
  /** Off until the settings arrive or when they cannot be read. */
  readonly pointsOn: boolean;
  /** The settings arrived or could not be read; before that a warning about points being off would only flash. */
  readonly settled: boolean;
  /** The settings could not be read: whether points are on is not known (`pointsOn` is only the default). */
  readonly unreadable: boolean;
}

/** The currency name and whether points are on, for screens that price things; a failed read is ignored. */
export function useEconomyValues(): EconomyValues {
  const { data, error } = useServiceData<EconomyAnswer>(economyPath);
  return {
    currency: currencyName(data?.settings.currency),
    pointsOn: data?.settings.enabled ?? false,
    settled: data !== undefined || error !== null,
    unreadable: data === undefined && error !== null,
  };
}
