import { beforeEach, expect, it, vi } from 'vitest';
import { apiRequest } from '../../src/api';
import { startFakeService } from './fake-service';

// A brand with no list but the one address.
vi.mock('../../src/brand/brand', () => ({
  BrandConfig: { api: { baseUrl: 'https://only.pelvane.example/api/v2/app', baseUrls: [], platform: 'windows' } },
}));
vi.mock('../../src/telemetry', () => ({ reportAppError: () => {} }));

beforeEach(() => localStorage.clear());

it('tries a single unreachable address once and leaves `apiBase` alone', async () => {
  const service = startFakeService(() => 'unreachable');
  await expect(apiRequest('/init', { auth: false })).rejects.toMatchObject({ code: 'NETWORK_ERROR', status: 0 });
  expect(service.requests.map((r) => r.base)).toEqual(['https://only.pelvane.example']);
  expect(localStorage.getItem('apiBase')).toBeNull();
});
