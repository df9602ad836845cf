import { beforeEach, describe, expect, it, vi } from 'vitest';
import { downloadAttachment, lastFailureLine } from '../../src/api';
import { bases, failed, ok, signedIn, startFakeService, tokenAnswer } from './fake-service';

vi.mock('../../src/telemetry', () => ({ reportAppError: () => {} }));

beforeEach(() => localStorage.clear());

const file = { status: 200, text: 'PNGDATA', headers: [['Content-Type', 'image/png']] as [string, string][] };

describe('downloadAttachment', () => {
  it.each([
    ['another origin', 'https://cdn.example/files/a.png', 'https://cdn.example'],
    ['another port of a service host', 'https://m1.pelvane.example:8443/a.png', 'https://m1.pelvane.example:8443'],
    ['plain http on a service host', 'http://m1.pelvane.example/a.png', 'http://m1.pelvane.example'],
  ])('refuses %s without sending anything, even when signed in', async (_, address, origin) => {
    const service = startFakeService(() => file);
    await signedIn(1);
    await expect(downloadAttachment(address)).rejects.toMatchObject({
      code: 'NOT_FOUND',
      status: 400,
      message: `refusing to send credentials to ${origin}`,
    });
    expect(service.requests).toEqual([]);
  });

  it.each([
    ['an absolute address on a mirror', 'https://pelvane.example/api/v2/app/tickets/1/files/2', bases[2], '/tickets/1/files/2'],
    ['a relative address', '/api/v2/app/tickets/1/files/2', bases[0], '/tickets/1/files/2'],
  ])('fetches %s with the bearer token and */*', async (_, address, base, path) => {
    const service = startFakeService(() => file);
    await signedIn(1);
    const got = await downloadAttachment(address);
    expect(new TextDecoder().decode(got.bytes)).toBe('PNGDATA');
    expect(got.contentType).toBe('image/png');
    expect(service.requests[0]).toMatchObject({ base, path, method: 'GET' });
    expect(service.requests[0].headers).toMatchObject({ accept: '*/*', authorization: 'Bearer access-1' });
    expect(service.requests[0].headers['content-type']).toBeUndefined();
  });

  it('defaults the content type and sends once more after a refresh', async () => {
    const service = startFakeService((r) => {
      if (r.path === '/auth/refresh') return ok(tokenAnswer(2));
      return service.bearer(r) === 'access-2' ? { status: 200, text: 'x', headers: [] } : failed(401, 'AUTH_TOKEN_EXPIRED');
    });
    await signedIn(1);
    await expect(downloadAttachment('/api/v2/app/f/1')).resolves.toMatchObject({ contentType: 'application/octet-stream' });
    expect(service.to('/f/1').map((r) => service.bearer(r))).toEqual(['access-1', 'access-2']);
  });

  it('fails without a session, and records a refused download under its path', async () => {
    startFakeService(() => failed(404, 'ATTACHMENT_NOT_FOUND', 'req-9'));
    await expect(downloadAttachment('/api/v2/app/f/1')).rejects.toMatchObject({ code: 'AUTH_TOKEN_MISSING' });
    await signedIn(1);
    await expect(downloadAttachment('/api/v2/app/f/1')).rejects.toMatchObject({ code: 'ATTACHMENT_NOT_FOUND' });
    expect(lastFailureLine()).toBe('/api/v2/app/f/1 \u2192 404 ATTACHMENT_NOT_FOUND \u00b7 req-9');
  });
});
