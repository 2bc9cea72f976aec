/** A refusal that reaches the caller as `{ error }` with its status. The message is written for users. */
export class HttpError extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly headers: Readonly<Record<string, string>> = {},
  ) {
    super(message);
    this.name = 'HttpError';
  }
}

export function badRequest(message: string): HttpError {
  return new HttpError(400, message);
}

export function notAllowed(message = "You don't have permission to do this."): HttpError {
  return new HttpError(403, message);
}

export function notFound(message: string): HttpError {
  return new HttpError(404, message);
}

/** The request is fine but the thing is not in a state that allows it (e.g. a restart while the bot is stopped). */
export function conflict(message: string): HttpError {
  return new HttpError(409, message);
}
