// The provider's servers, by country: where a service can be moved to, and
// where its location comes from. `city` and `online` are kept by the service
// for the locations it hands out; the transfer targets leave them out.
export const serverCountries = [
  {
    country_code: 'DE',
    country_name: 'Germany',
    servers: [
      { id: 1, city: 'Frankfurt', online: true, title: 'Frankfurt 1', type: 'standard', selectable: true, occupancy_percent: 62, occupancy_label: 'Moderate', health_label: 'Good' },
    ],
  },
  {
    country_code: 'NL',
    country_name: 'Netherlands',
    servers: [
      { id: 501, city: 'Amsterdam', online: true, title: 'Amsterdam 1', type: 'standard', selectable: true, occupancy_percent: 40, occupancy_label: 'Low', health_label: 'Good' },
      { id: 502, city: 'Amsterdam', online: true, title: null, type: 'standard', selectable: false, unavailable_reason: 'Full', occupancy_percent: 100, occupancy_label: 'Full', health_label: 'Good' },
    ],
  },
  {
    country_code: 'FI',
    country_name: 'Finland',
    servers: [
      { id: 601, city: 'Helsinki', online: true, title: 'Helsinki 1', type: 'standard', selectable: true, occupancy_percent: 85, occupancy_label: 'High', health_label: 'Fair' },
    ],
  },
];

export const publicCountries = () =>
  serverCountries.map((country) => ({ ...country, servers: country.servers.map(({ city: _, online: __, ...server }) => server) }));

/** The server whose id is `id` (a number, or its decimal text), with its country; null when there is none. */
export function findServer(id) {
  for (const country of serverCountries) {
    const server = country.servers.find((s) => String(s.id) === String(id));
    if (server) return { server, country };
  }
  return null;
}

/** A service's location on that server: the `location` record of services and connections. */
export function locationOf({ server, country }) {
  return { id: server.id, name: server.city, country_code: country.country_code, country_name: country.country_name };
}
