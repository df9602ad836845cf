import { act, fireEvent, screen } from '@testing-library/react';
import { AuthProvider } from '../../src/auth';
import { TicketsScreen } from '../../src/tickets';
import { bases, failed, ok, type Reply, type SeenRequest } from '../api/fake-service';
import { renderServers } from '../servers/render-servers';

// The tickets screen inside the page's providers, against a scripted account
// service that keeps tickets the way the real one does.

// jsdom's files cannot be read as a whole, which a multipart form needs.
Blob.prototype.arrayBuffer ??= function (this: Blob) {
  return new Promise<ArrayBuffer>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as ArrayBuffer);
    reader.onerror = () => reject(reader.error);
    reader.readAsArrayBuffer(this);
  });
};

export interface Comment {
  id: number;
  comment: string;
  from_admin: boolean;
  created_at: string;
  attachment_url?: string | null;
}

export interface TicketRecord {
  id: number;
  title: string;
  status: string;
  status_label?: string;
  priority: string;
  priority_label?: string;
  category?: { id: number; name: string };
  message: string;
  created_at: string;
  updated_at?: string;
  attachment_url?: string | null;
  comments: Comment[];
}

export interface TicketsWorld {
  tickets?: TicketRecord[];
  categories?: { id: number; name: string }[];
  /** Attachments by path below the base: their content type and text. */
  files?: Record<string, { type: string; text: string }>;
  /** Asked first; an answer here replaces the world's. */
  route?: (request: SeenRequest) => Reply | Promise<Reply> | undefined;
  locale?: 'en' | 'fa';
}

export const fileAddress = (path: string) => `${bases[0]}${path}`;

export const ticket = (patch: Partial<TicketRecord> & { id: number }): TicketRecord => ({
  title: `Ticket ${patch.id}`,
  status: 'Open',
  priority: 'medium',
  category: { id: 1, name: 'Connection' },
  message: 'The tunnel drops every hour.',
  created_at: '2026-03-01T09:30:00Z',
  updated_at: '2026-03-02T10:15:00Z',
  comments: [],
  ...patch,
});

const summary = (t: TicketRecord) => ({
  id: t.id,
  title: t.title,
  status: t.status,
  status_label: t.status_label,
  priority: t.priority,
  priority_label: t.priority_label,
  category: t.category,
  updated_at: t.updated_at,
  has_attachment: Boolean(t.attachment_url) || t.comments.some((c) => c.attachment_url),
});

function answer(world: TicketsWorld, tickets: TicketRecord[], request: SeenRequest): Reply {
  const { method, path } = request;
  const file = world.files?.[path];
  if (file) return { status: 200, text: file.text, headers: [['Content-Type', file.type]] };
  if (path === '/tickets' && method === 'GET') return ok({ tickets: tickets.map(summary) });
  if (path === '/tickets/summary') return ok({ open_count: tickets.filter((t) => t.status !== 'Closed').length });
  if (path === '/tickets/categories') return ok({ categories: world.categories ?? [{ id: 1, name: 'Connection' }, { id: 2, name: 'Billing' }] });
  const found = /^\/tickets\/([^/]+)(\/comments)?$/.exec(path);
  const known = found && tickets.find((t) => String(t.id) === found[1]);
  if (found && !known) return failed(404, 'TICKET_NOT_FOUND');
  if (known && method === 'GET') return ok(known);
  if (known && method === 'POST') {
    const fields = formFields(request);
    known.comments.push({ id: known.comments.length + 1, comment: fields.comment, from_admin: false, created_at: '2026-03-03T08:00:00Z' });
    known.status = 'Customer_Reply';
    return ok(known);
  }
  if (path === '/tickets' && method === 'POST') {
    const fields = formFields(request);
    const created = ticket({ id: 900 + tickets.length, title: fields.title, message: fields.message, priority: fields.priority });
    tickets.unshift(created);
    return ok(created);
  }
  return failed(404, 'NOT_FOUND');
}

/** The text fields of a multipart request. */
export function formFields(request: SeenRequest): Record<string, string> {
  const parts = request.body as { name: string; text?: string }[];
  return Object.fromEntries(parts.filter((p) => p.text !== undefined).map((p) => [p.name, p.text!]));
}

export async function renderTickets(world: TicketsWorld = {}) {
  const tickets = structuredClone(world.tickets ?? []);
  const view = await renderServers(
    <AuthProvider>
      <TicketsScreen />
    </AuthProvider>,
    { locale: world.locale, route: async (request) => (await world.route?.(request)) ?? answer(world, tickets, request) },
  );
  await screen.findByTestId('tickets-screen');
  return { ...view, tickets };
}

/** Hands `file` to the attachment picker's chooser as a person would pick it. */
export function pick(file: File, chooser = screen.getByTestId('attachment-chooser')) {
  act(() => {
    fireEvent.change(chooser, { target: { files: [file] } });
  });
}

/** A file of `size` bytes. */
export const fileOf = (name: string, size = 16, type = '') => new File([new Uint8Array(size)], name, { type });
