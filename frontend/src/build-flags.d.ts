// Values fixed at build time (vite.config.ts).

/**
 * The account-service stand-in's base addresses in a test build (vite build
 * --mode stand-in); null in every other build, which then holds none of the
 * code that depends on it.
 */
declare const __ACCOUNT_SERVICE_STAND_IN__: readonly string[] | null;
