// Moved to the page's registry; this name stays until the entry point imports it from there.
export { AppProviders } from '../registry';
