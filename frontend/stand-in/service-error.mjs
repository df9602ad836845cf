/** An error answer of the service: {error: {code, message, message_en, details}}. */
export class ServiceError extends Error {
  constructor(status, code, messageEn, details) {
    super(messageEn);
    this.status = status;
    this.code = code;
    this.details = details;
  }
}

export const invalid = (what, details) => new ServiceError(422, 'VALIDATION_FAILED', what, details);
export const notFound = (code, what) => new ServiceError(404, code, what);
