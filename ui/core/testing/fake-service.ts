import { vi } from 'vitest';

// A scripted service behind `fetch`: each answer is chosen by method and path, and every call is recorded.

/** Where the session fixtures' service lives. */
export const serviceBase = 'http://127.0.0.1:8080';

export interface RecordedCall {
  method: string;
  path: string;
  headers: Record<string, string>;
  body: string | undefined;
  /** The call's abort signal, when it was given one. */
  signal?: AbortSignal;
}

export interface ScriptedAnswer {
  status: number;
  body?: unknown;
  /** Raw body text instead of JSON. */
  text?: string;
}

export type Answer = ScriptedAnswer | 'network-failure';

export type AnswerScript = (call: RecordedCall) => Answer | Promise<Answer>;

/** Answers some calls itself and leaves the rest (undefined) to a default script. */
export type AnswerOverride = (call: RecordedCall) => Answer | undefined | Promise<Answer | undefined>;

/** A script where a test's own answers come first and the screen's usual service answers the rest. */
export function withOverride(override: AnswerOverride | undefined, usual: AnswerScript): AnswerScript {
  return (call) => {
    const special = override?.(call);
    // A synchronous "no" falls through at once, so a call takes no more turns than with the usual script alone.
    if (special instanceof Promise) return special.then((answer) => answer ?? usual(call));
    return special ?? usual(call);
  };
}

/** Like a real fetch: an abort of the call's signal fails it at once with an "AbortError". */
function answerUnlessAborted(answer: Answer | Promise<Answer>, signal: AbortSignal | undefined): Promise<Answer> {
  if (!signal) return Promise.resolve(answer);
  const aborted = () => new DOMException('The operation was aborted.', 'AbortError');
  if (signal.aborted) return Promise.reject(aborted());
  return new Promise<Answer>((resolve, reject) => {
    const onAbort = () => reject(aborted());
    signal.addEventListener('abort', onAbort, { once: true });
    Promise.resolve(answer).then(
      (value) => {
        signal.removeEventListener('abort', onAbort);
        resolve(value);
      },
      (failure: unknown) => {
        signal.removeEventListener('abort', onAbort);
        reject(failure instanceof Error ? failure : new Error(String(failure)));
      },
    );
  });
}

export function stubService(base: string, script: AnswerScript): RecordedCall[] {
  const calls: RecordedCall[] = [];
  const fetchStub = vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const url = input instanceof Request ? input.url : input instanceof URL ? input.href : input;
    if (!url.startsWith(base)) throw new TypeError('Failed to fetch');
    const headers: Record<string, string> = {};
    new Headers(init.headers).forEach((value, key) => {
      headers[key] = value;
    });
    const call: RecordedCall = {
      method: init.method ?? 'GET',
      path: url.slice(base.length),
      headers,
      body: typeof init.body === 'string' ? init.body : undefined,
      ...(init.signal ? { signal: init.signal } : {}),
    };
    calls.push(call);
    const answer = await answerUnlessAborted(script(call), init.signal ?? undefined);
    if (answer === 'network-failure') throw new TypeError('Failed to fetch');
    const text = answer.text ?? (answer.body === undefined ? '' : JSON.stringify(answer.body));
    return new Response(answer.status === 204 ? null : text, { status: answer.status });
  });
  vi.stubGlobal('fetch', fetchStub);
  return calls;
}
