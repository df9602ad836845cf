// @vitest-environment node
import { get } from 'node:https';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startStandIn, type StandIn } from '../../stand-in/index.mjs';
import { clientOf } from './client';

let standIn: StandIn;
let client: ReturnType<typeof clientOf>;

beforeAll(async () => {
  standIn = await startStandIn();
  client = clientOf(standIn);
}, 30_000);
afterAll(() => standIn?.stop());

/** A plain GET as an image element makes it: none of the program's headers. */
function fetchPlain(url: string): Promise<{ status: number; type: string | undefined; body: string }> {
  return new Promise((resolve, reject) => {
    get(url, { ca: client.ca }, (res) => {
      const chunks: Buffer[] = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode!, type: res.headers['content-type'], body: Buffer.concat(chunks).toString() }));
    }).on('error', reject);
  });
}

describe("the stand-in's catalog of popular apps", () => {
  it('is answered without a bearer token, its icons on the answering host', async () => {
    const answer = await client.call('GET', '/apps/split-tunnel', { base: 1 });
    expect(answer.status).toBe(200);
    const apps = answer.json.data.categories.flatMap((c: { apps: unknown[] }) => c.apps);
    const origin = new URL(standIn.baseUrls[1]).origin;
    const icons = apps.map((app: { icon_url?: string }) => app.icon_url).filter(Boolean);
    expect(icons.filter((url: string) => url.startsWith(`${origin}/app-icons/`))).toHaveLength(6);
    // The cases a page must cope with are all there.
    expect(icons.filter((url: string) => url.startsWith('http://'))).toHaveLength(1);
    expect(apps.filter((app: { icon_url?: string }) => app.icon_url === undefined)).toHaveLength(1);
    expect(apps.filter((app: { windows: { process_names: string[] } }) => app.windows.process_names.length === 0)).toHaveLength(1);
  });

  it.each([
    ['an icon', '/app-icons/lumen.svg', 200, 'image/svg+xml'],
    ['an icon the catalog does not name', '/app-icons/other.svg', 404, 'application/json'],
  ])('serves %s as a plain image or not at all', async (_, path, status, type) => {
    const answer = await fetchPlain(`${new URL(standIn.baseUrls[0]).origin}${path}`);
    expect([answer.status, answer.type]).toEqual([status, type]);
    if (status === 200) expect(answer.body).toMatch(/^<svg /);
  });
});
