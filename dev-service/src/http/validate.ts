import { badRequest } from './errors.ts';

/**
 * Small checks for request bodies and query values. Each check returns the value typed, or throws a 400 whose
 * text names the field, so a refused request changes nothing and tells the caller why.
 */
export type Check<T> = (value: unknown, name: string) => T;

export type Shape = Record<string, Check<unknown>>;
export type Checked<S extends Shape> = { [K in keyof S]: ReturnType<S[K]> };

function requirePresent(value: unknown, name: string): void {
  if (value === undefined) throw badRequest(`${name} is required.`);
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export interface TextRule {
  /** Trim before the length rules (user-typed values). */
  readonly trim?: boolean;
  readonly min?: number;
  readonly max: number;
}

export function text(rule: TextRule): Check<string> {
  return (value, name) => {
    requirePresent(value, name);
    if (typeof value !== 'string') throw badRequest(`${name} must be a string.`);
    const result = rule.trim ? value.trim() : value;
    const min = rule.min ?? 0;
    if (result.length < min) {
      throw badRequest(min === 1 ? `${name} must not be empty.` : `${name} must be at least ${min} characters.`);
    }
    if (result.length > rule.max) throw badRequest(`${name} must be at most ${rule.max} characters.`);
    return result;
  };
}

export const bool: Check<boolean> = (value, name) => {
  requirePresent(value, name);
  if (typeof value !== 'boolean') throw badRequest(`${name} must be true or false.`);
  return value;
};

export function integer(min: number, max: number): Check<number> {
  return (value, name) => {
    requirePresent(value, name);
    if (typeof value !== 'number' || !Number.isInteger(value) || value < min || value > max) {
      throw badRequest(`${name} must be a whole number from ${min} to ${max}.`);
    }
    return value;
  };
}

export function oneOf<T extends string>(values: readonly T[]): Check<T> {
  return (value, name) => {
    requirePresent(value, name);
    if (typeof value !== 'string' || !(values as readonly string[]).includes(value)) {
      throw badRequest(`${name} must be one of: ${values.join(', ')}.`);
    }
    return value as T;
  };
}

/** An ISO 8601 time with a date, as the service's times travel; answers the instant in milliseconds. */
export const isoTime: Check<number> = (value, name) => {
  requirePresent(value, name);
  if (typeof value !== 'string' || !/^\d{4}-\d{2}-\d{2}T/.test(value) || Number.isNaN(Date.parse(value))) {
    throw badRequest(`${name} must be an ISO 8601 time such as 2025-01-31T12:00:00Z.`);
  }
  return Date.parse(value);
};

export function nullable<T>(check: Check<T>): Check<T | null> {
  return (value, name) => (value === null ? null : check(value, name));
}

/** The field may be left out; a present field must pass the check. */
export function optional<T>(check: Check<T>): Check<T | undefined> {
  return (value, name) => (value === undefined ? undefined : check(value, name));
}

export function listOf<T>(check: Check<T>, maxItems: number): Check<T[]> {
  return (value, name) => {
    requirePresent(value, name);
    if (!Array.isArray(value)) throw badRequest(`${name} must be a list.`);
    if (value.length > maxItems) throw badRequest(`${name} must have at most ${maxItems} entries.`);
    return value.map((item, index) => check(item, `${name}[${index}]`));
  };
}

export function objectOf<S extends Shape>(shape: S): Check<Checked<S>> {
  return (value, name) => {
    requirePresent(value, name);
    if (!isRecord(value)) throw badRequest(`${name} must be a JSON object.`);
    const result: Record<string, unknown> = {};
    for (const [key, check] of Object.entries(shape)) {
      const field = Object.prototype.hasOwnProperty.call(value, key) ? value[key] : undefined;
      result[key] = check(field, name === 'body' ? key : `${name}.${key}`);
    }
    return result as Checked<S>;
  };
}

/** Checks a whole request body; unknown fields are ignored. */
export function checkBody<S extends Shape>(body: unknown, shape: S): Checked<S> {
  if (!isRecord(body)) throw badRequest('The request body must be a JSON object.');
  return objectOf(shape)(body, 'body');
}

/** A whole-number query value, or the default when the key is absent. */
export function queryInteger(
  query: URLSearchParams,
  name: string,
  rule: { readonly min: number; readonly max: number; readonly fallback: number },
): number {
  const raw = query.get(name);
  if (raw === null) return rule.fallback;
  const value = /^\d{1,9}$/.test(raw) ? Number(raw) : Number.NaN;
  if (!(value >= rule.min && value <= rule.max)) {
    throw badRequest(`${name} must be a whole number from ${rule.min} to ${rule.max}.`);
  }
  return value;
}

export function numberIn(min: number, max: number): Check<number> {
  return (value, name) => {
    requirePresent(value, name);
    if (typeof value !== 'number' || !Number.isFinite(value) || value < min || value > max) {
      throw badRequest(`${name} must be a number from ${min} to ${max}.`);
    }
    return value;
  };
}

/** Any JSON object, kept as it is (sections whose fields the service does not interpret). */
export const plainObject: Check<Record<string, unknown>> = (value, name) => {
  requirePresent(value, name);
  if (!isRecord(value)) throw badRequest(`${name} must be a JSON object.`);
  return { ...value };
};
