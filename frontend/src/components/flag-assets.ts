// One 3:2 image per region code, keyed by the upper-case code (sub-regions
// as "GB-SCT"); the files come with the flag package and are page assets.
// Each stays a file of its own, fetched when a flag is shown: inlined, the
// whole table would travel in the script that imports this map.
const files = import.meta.glob<string>('/node_modules/country-flag-icons/3x2/*.svg', {
  eager: true,
  query: '?url&no-inline',
  import: 'default',
});

export const flagAssets: Readonly<Record<string, string>> = Object.fromEntries(
  Object.entries(files).map(([path, url]) => [path.slice(path.lastIndexOf('/') + 1, -'.svg'.length), url]),
);
