// @vitest-environment node
// (jsdom's File cannot give its bytes; the web engine's and Node's can.)
import { expect, it, vi } from 'vitest';
import { addTicketComment, apiRequest, createTicket } from '../../src/api';
import { ok, signedIn, startFakeService } from './fake-service';

vi.mock('../../src/telemetry', () => ({ reportAppError: () => {} }));
vi.stubGlobal('window', globalThis);

const png = () => new File([new Uint8Array([1, 2, 3])], 'shot.png', { type: 'image/png' });
const imagePart = { name: 'image', filename: 'shot.png', contentType: 'image/png', base64: 'AQID' };

it('sends a form as multipart, without a JSON content type', async () => {
  const service = startFakeService(() => ok(null));
  const form = new FormData();
  form.append('comment', 'hello');
  await apiRequest('/x', { auth: false, method: 'POST', body: form });
  expect(service.requests[0].headers['content-type']).toBeUndefined();
  expect(service.requests[0].headers.accept).toBe('application/json');
  expect(service.requests[0].body).toEqual([{ name: 'comment', text: 'hello' }]);
});

it.each([
  [
    'a new ticket',
    () => createTicket({ title: 'No traffic', categoryId: 3, priority: 'medium', message: 'Nothing loads.', image: png() }),
    '/tickets',
    [
      { name: 'title', text: 'No traffic' },
      { name: 'category_id', text: '3' },
      { name: 'priority', text: 'medium' },
      { name: 'message', text: 'Nothing loads.' },
      imagePart,
    ],
  ],
  ['a reply without a file', () => addTicketComment('a/b', { comment: 'Thanks' }), '/tickets/a%2Fb/comments', [
    { name: 'comment', text: 'Thanks' },
  ]],
  ['a reply with a file', () => addTicketComment(9, { comment: 'See', image: png() }), '/tickets/9/comments', [
    { name: 'comment', text: 'See' },
    imagePart,
  ]],
])('sends %s as its form', async (_, call, path, parts) => {
  const service = startFakeService(() => ok({ id: 9 }));
  await signedIn(1);
  await call();
  expect(service.requests[0]).toMatchObject({ method: 'POST', path, body: parts });
  expect(service.bearer(service.requests[0])).toBe('access-1');
});
