// The one source of the brand's hosts: the brand file as it is, and the
// drifts the build must stop at.
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { brandHostProblems, updaterEndpoints } from './brand-hosts.mjs';

const brand = JSON.parse(readFileSync(new URL('../../frontend/brand.json', import.meta.url), 'utf8'));

const withAddresses = (baseUrls, endpoints, baseUrl = baseUrls[0]) => ({
  api: { baseUrl, baseUrls },
  updater: { endpoints },
});
const bases = ['https://m1.b.example/api/v2/app', 'https://m2.b.example/api/v2/app', 'https://b.example/api/v2/app'];
const manifests = [
  'https://m1.b.example/files/app/latest.json',
  'https://m2.b.example/files/app/latest.json',
  'https://b.example/files/app/latest.json',
];

test('the brand file names the same three hosts for the service and the updates', () => {
  assert.deepEqual(brandHostProblems(brand), []);
  const hosts = (list) => list.map((address) => new URL(address).origin);
  assert.deepEqual(hosts(updaterEndpoints(brand)), hosts(brand.api.baseUrls));
  assert.equal(updaterEndpoints(brand).length, 3);
});

test('addresses that drift apart are named', () => {
  const cases = [
    [withAddresses(bases, manifests), []],
    [withAddresses(bases, []), []],
    [
      withAddresses(bases, [manifests[0], manifests[1], 'https://ostravel.example/files/app/latest.json']),
      ['updater.endpoints[2] must be on https://b.example, the host of api.baseUrls[2]: https://ostravel.example/files/app/latest.json'],
    ],
    [
      withAddresses(bases, [manifests[1], manifests[0], manifests[2]]),
      [
        'updater.endpoints[0] must be on https://m1.b.example, the host of api.baseUrls[0]: https://m2.b.example/files/app/latest.json',
        'updater.endpoints[1] must be on https://m2.b.example, the host of api.baseUrls[1]: https://m1.b.example/files/app/latest.json',
      ],
    ],
    [
      withAddresses(bases, manifests.slice(0, 2)),
      ['updater.endpoints must name the 3 hosts of api.baseUrls, in their order'],
    ],
    [
      withAddresses(bases, ['http://m1.b.example/files/app/latest.json', manifests[1], manifests[2]]),
      ['updater.endpoints[0] must be an https origin followed by /files/app/latest.json: http://m1.b.example/files/app/latest.json'],
    ],
    [
      withAddresses(bases, ['https://m1.b.example/files/app/latest.json?x=1', manifests[1], manifests[2]]),
      ['updater.endpoints[0] must be an https origin followed by /files/app/latest.json: https://m1.b.example/files/app/latest.json?x=1'],
    ],
    [
      withAddresses(['https://m1.b.example/api/v1/app', bases[1], bases[2]], manifests),
      ['api.baseUrls[0] must be an https origin followed by /api/v2/app: https://m1.b.example/api/v1/app'],
    ],
    [
      withAddresses(bases, manifests, 'https://b.example/api/v2/app'),
      ['api.baseUrl must be the first of api.baseUrls: https://b.example/api/v2/app'],
    ],
  ];
  for (const [brandCase, problems] of cases) assert.deepEqual(brandHostProblems(brandCase), problems);
});

test('the configuration is not made from a brand whose addresses disagree', () => {
  assert.throws(
    () => updaterEndpoints(withAddresses(bases, [manifests[0], manifests[0], manifests[2]])),
    /^Error: frontend\/brand.json:\n {2}updater.endpoints\[1\] must be on https:\/\/m2.b.example/,
  );
});
