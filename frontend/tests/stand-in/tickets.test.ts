// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startStandIn, type StandIn } from '../../stand-in/index.mjs';
import { clientOf, startSignedIn } from './client';

// The stand-in keeps tickets as the real service does: categories, new
// tickets with and without a file, replies, a closed ticket that takes none,
// and attachments served with the type their name gives, only with the token.

let standIn: StandIn;
let client: ReturnType<typeof clientOf>;
let token: string;

beforeAll(async () => {
  ({ standIn, client, token } = await startSignedIn());
}, 30_000);
afterAll(() => standIn?.stop());

function ticketForm(fields: Record<string, string>, file?: { name: string; type: string; bytes: number[] }) {
  const form = new FormData();
  for (const [name, value] of Object.entries(fields)) form.append(name, value);
  if (file) form.append('image', new Blob([new Uint8Array(file.bytes)], { type: file.type }), file.name);
  return form;
}

const opening = { title: ' Slow ', category_id: '2', priority: 'high', message: ' Slow every evening. ' };
const pathOf = (address: string) => new URL(address).pathname.replace(/^\/api\/v2\/app/, '');
const fetchFile = (address: string, withToken = true) =>
  client.call('GET', pathOf(address), { token: withToken ? token : undefined, headers: { Accept: '*/*' } });

describe('tickets of the stand-in', () => {
  it('lists the categories, and the demo tickets newest first with one closed', async () => {
    expect((await client.call('GET', '/tickets/categories', { token })).json.data.categories).toEqual([
      { id: 1, name: 'Connection' },
      { id: 2, name: 'Billing' },
    ]);
    const fresh = await startStandIn();
    const freshClient = clientOf(fresh);
    const freshToken = (await freshClient.signIn()).access_token;
    const list = (await freshClient.call('GET', '/tickets', { token: freshToken })).json.data.tickets;
    await fresh.stop();
    expect(list.map((t: { id: number; status: string; has_attachment: boolean }) => [t.id, t.status, t.has_attachment])).toEqual([
      [401, 'Wating_Customer', true],
      [400, 'Closed', true],
    ]);
  });

  it('creates a ticket without a file, trimmed, with the labels of its status and priority', async () => {
    const created = (await client.call('POST', '/tickets', { form: ticketForm(opening), token })).json.data;
    expect(created).toMatchObject({
      title: 'Slow',
      message: 'Slow every evening.',
      status: 'Open',
      status_label: 'Open',
      priority: 'high',
      priority_label: 'High',
      category: { id: 2, name: 'Billing' },
      attachment_url: null,
      comments: [],
    });
  });

  it.each([
    ['a picture', 'trace.PNG', 'text/html', 'image/png'],
    ['a PDF', 'log.pdf', 'application/octet-stream', 'application/pdf'],
    ['a photo', 'photo.jpeg', '', 'image/jpeg'],
  ])('serves %s by the type its name gives, whatever the upload claimed', async (_, name, claimed, served) => {
    const form = ticketForm(opening, { name, type: claimed, bytes: [1, 2, 3] });
    const created = (await client.call('POST', '/tickets', { form, token })).json.data;
    expect(created.attachment_url).toMatch(new RegExp(`/attachments/0/${name.replace('.', '\\.')}$`));
    const file = await fetchFile(created.attachment_url);
    expect([file.status, file.headers['content-type'], file.json]).toEqual([200, served, '\x01\x02\x03']);
    expect((await fetchFile(created.attachment_url, false)).status).toBe(401);
    expect((await fetchFile(created.attachment_url.replace(name, 'other.png'))).json.error.code).toBe('ATTACHMENT_NOT_FOUND');
  });

  it.each([
    ['a file of another kind', ticketForm(opening, { name: 'run.exe', type: 'image/png', bytes: [1] }), 'image'],
    ['a message under ten characters', ticketForm({ ...opening, message: ' 123456789 ' }), 'message'],
    ['an unknown category', ticketForm({ ...opening, category_id: '9' }), 'category_id'],
  ])('refuses a ticket with %s', async (_, form, field) => {
    const answer = await client.call('POST', '/tickets', { form, token });
    expect([answer.status, answer.json.error.code, answer.json.error.details.field]).toEqual([422, 'VALIDATION_FAILED', field]);
  });

  it('takes a reply with a PDF on an open ticket and none on the closed one', async () => {
    const form = ticketForm({ comment: ' Here ' }, { name: 'log.pdf', type: 'application/pdf', bytes: [37, 80, 68, 70] });
    const answered = (await client.call('POST', '/tickets/401/comments', { form, token })).json.data;
    expect(answered.status).toBe('Customer_Reply');
    const reply = answered.comments.at(-1);
    expect([reply.comment, reply.from_admin]).toEqual(['Here', false]);
    expect((await fetchFile(reply.attachment_url)).headers['content-type']).toBe('application/pdf');

    const closed = await client.call('POST', '/tickets/400/comments', { form: ticketForm({ comment: 'Again' }), token });
    expect([closed.status, closed.json.error.code]).toEqual([409, 'TICKET_CLOSED']);
    const receipt = (await client.call('GET', '/tickets/400', { token })).json.data.comments[0];
    const file = await fetchFile(receipt.attachment_url);
    expect([file.headers['content-type'], String(file.json).slice(0, 5)]).toEqual(['application/pdf', '%PDF-']);
  });
});
