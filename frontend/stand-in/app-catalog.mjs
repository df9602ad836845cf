// The catalog of popular applications for split tunnelling, and the icons it
// names. The real service keeps its icons on a content server of its own; the
// stand-in serves them itself, outside the API prefix, as plain images that a
// page loads without the program's headers.

export const iconPrefix = '/app-icons/';

// A few shapes and colours, so that each app is told apart at a glance.
const shapes = {
  ring: '<circle cx="32" cy="32" r="18" fill="none" stroke="#fff" stroke-width="8"/>',
  play: '<path d="M24 18 L48 32 L24 46 Z" fill="#fff"/>',
  bubble: '<path d="M14 18 H50 V40 H30 L20 50 V40 H14 Z" fill="#fff"/>',
  globe: '<circle cx="32" cy="32" r="17" fill="none" stroke="#fff" stroke-width="5"/><path d="M15 32 H49 M32 15 V49" stroke="#fff" stroke-width="5"/>',
  bolt: '<path d="M36 10 L18 36 H30 L26 54 L46 26 H34 Z" fill="#fff"/>',
  cloud: '<path d="M20 44 A10 10 0 0 1 22 24 A14 14 0 0 1 48 28 A8 8 0 0 1 46 44 Z" fill="#fff"/>',
};

const icons = {
  'skyforge.svg': ['#7c3aed', shapes.bolt],
  'pixel-kart.svg': ['#ea580c', shapes.ring],
  'harbor-chat.svg': ['#0891b2', shapes.bubble],
  'lumen.svg': ['#2563eb', shapes.globe],
  'reelhouse.svg': ['#dc2626', shapes.play],
  'nimbus.svg': ['#0d9488', shapes.cloud],
};

const svg = ([colour, shape]) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64"><rect width="64" height="64" rx="14" fill="${colour}"/>${shape}</svg>`;

/** The icon at `pathname` as {contentType, bytes}, or null when it names none. */
export function appIcon(pathname) {
  if (!pathname.startsWith(iconPrefix)) return null;
  const icon = icons[pathname.slice(iconPrefix.length)];
  return icon ? { contentType: 'image/svg+xml', bytes: Buffer.from(svg(icon)) } : null;
}

const app = (id, name, icon, popular, names) => ({ id, name, icon, popular, windows: { process_names: names } });

// The icons as file names here; the answer makes them absolute on the answering host.
// Among them the cases a page must cope with: several names (one padded, one
// blank), none at all, no icon, and an icon offered over plain http.
const categories = [
  {
    id: 1,
    name: 'Games',
    apps: [
      app(11, 'Skyforge Arena', 'skyforge.svg', true, ['SkyforgeArena.exe', ' skyforge-launcher.exe ', '']),
      app(12, 'Pixel Kart', 'pixel-kart.svg', false, ['pixelkart.exe']),
      app(13, 'Stonefield Tactics', null, false, ['stonefield.exe']),
    ],
  },
  {
    id: 2,
    name: 'Messaging',
    apps: [
      app(21, 'Harbor Chat', 'harbor-chat.svg', true, ['harborchat.exe']),
      app(22, 'Relay Notes', 'http:relay-notes.svg', false, ['relaynotes.exe']),
    ],
  },
  {
    id: 3,
    name: 'Browsers and media',
    apps: [
      app(31, 'Lumen Browser', 'lumen.svg', true, ['lumen.exe']),
      app(32, 'Reelhouse', 'reelhouse.svg', false, ['reelhouse.exe', 'reelhouse-helper.exe']),
      app(33, 'Nimbus Drive', 'nimbus.svg', false, []),
    ],
  },
];

function iconUrl(origin, icon) {
  if (!icon) return undefined;
  if (icon.startsWith('http:')) return `${origin.replace(/^https:/, 'http:')}${iconPrefix}${icon.slice('http:'.length)}`;
  return `${origin}${iconPrefix}${icon}`;
}

/** The catalog answer as the host at `origin` gives it. */
export function appCatalog(origin) {
  return {
    disclaimer: 'Names of applications belong to their owners.',
    categories: categories.map((category) => ({
      ...category,
      apps: category.apps.map(({ icon, ...rest }) => {
        const url = iconUrl(origin, icon);
        return url === undefined ? rest : { ...rest, icon_url: url };
      }),
    })),
  };
}

export const appCatalogRoutes = [['GET', '/apps/split-tunnel', false, 'none', (ctx) => appCatalog(new URL(ctx.base).origin)]];
