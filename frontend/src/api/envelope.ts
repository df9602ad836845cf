import { isRecord } from '../util/is-record';

/** The envelope's `data` for {success: true, data}; any other answer as it came. */
export function unwrapEnvelope(body: unknown): unknown {
  if (isRecord(body) && 'success' in body && 'data' in body && body.success === true) return body.data;
  return body;
}

/** The answer's `meta` when it is an object, else an empty object. */
export function envelopeMeta(body: unknown): Record<string, unknown> {
  return isRecord(body) && isRecord(body.meta) ? body.meta : {};
}
