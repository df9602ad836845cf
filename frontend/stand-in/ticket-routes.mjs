// The support-ticket endpoints: lists, details, new tickets and replies as
// multipart forms, and attachment downloads. Entries as in routes.mjs.
import { categories } from './service-catalog.mjs';
import { ServiceError, invalid, notFound } from './service-error.mjs';
import { attachmentType } from './ticket-files.mjs';

function ticketOf(ctx) {
  const ticket = ctx.customer.tickets.find((t) => String(t.id) === ctx.params.ticket);
  if (!ticket) throw notFound('TICKET_NOT_FOUND', 'No such ticket.');
  return ticket;
}

// An attachment's address ends in its file name, as a stored file's does.
const attachmentUrl = (ctx, ticket, index, file) =>
  `${ctx.base}/tickets/${ticket.id}/attachments/${index}/${encodeURIComponent(file.name)}`;

const priorityLabels = { low: 'Low', medium: 'Normal', high: 'High' };

function ticketDetail(ctx, ticket) {
  return {
    id: ticket.id,
    title: ticket.title,
    status: ticket.status,
    status_label: ticket.status_label,
    priority: ticket.priority,
    priority_label: ticket.priority_label,
    category: ticket.category,
    message: ticket.message,
    created_at: ticket.created_at,
    attachment_url: ticket.attachment ? attachmentUrl(ctx, ticket, 0, ticket.attachment) : null,
    comments: ticket.comments.map((c, i) => ({
      id: c.id,
      comment: c.comment,
      from_admin: c.from_admin,
      created_at: c.created_at,
      attachment_url: c.attachment ? attachmentUrl(ctx, ticket, i + 1, c.attachment) : null,
    })),
  };
}

async function attachmentOf(file) {
  if (!file || typeof file === 'string') return null;
  const name = file.name ?? 'file';
  const contentType = attachmentType(name);
  if (!contentType) throw invalid('the attachment must be an image or a PDF', { field: 'image' });
  const bytes = Buffer.from(await file.arrayBuffer());
  if (bytes.length > 4 * 1024 * 1024) throw invalid('the attachment is larger than 4 MiB', { field: 'image' });
  return { name, contentType, bytes };
}

function formText(form, field, min = 1) {
  const value = form.get(field);
  if (typeof value !== 'string' || value.trim().length < min) throw invalid(`${field} is required`, { field });
  return value.trim();
}

export const ticketRoutes = [
  ['GET', '/tickets', true, 'none', (ctx) => ({
    tickets: ctx.customer.tickets.map((t) => ({
      id: t.id,
      title: t.title,
      status: t.status,
      status_label: t.status_label,
      priority: t.priority,
      priority_label: t.priority_label,
      category: t.category,
      updated_at: t.updated_at,
      has_attachment: Boolean(t.attachment) || t.comments.some((c) => c.attachment),
    })),
  })],
  ['GET', '/tickets/summary', true, 'none', (ctx) => ({
    open_count: ctx.customer.tickets.filter((t) => t.status !== 'Closed').length,
  })],
  ['GET', '/tickets/categories', true, 'none', () => ({ categories })],
  ['GET', '/tickets/:ticket', true, 'none', (ctx) => ticketDetail(ctx, ticketOf(ctx))],
  ['POST', '/tickets', true, 'form', async (ctx) => {
    const category = categories.find((c) => String(c.id) === formText(ctx.form, 'category_id'));
    if (!category) throw invalid('category_id is not a category', { field: 'category_id' });
    const priority = formText(ctx.form, 'priority');
    if (!['low', 'medium', 'high'].includes(priority)) throw invalid('priority is not known', { field: 'priority' });
    const now = new Date().toISOString();
    const ticket = {
      id: ctx.customer.nextTicketId++,
      title: formText(ctx.form, 'title'),
      status: 'Open',
      status_label: 'Open',
      priority,
      priority_label: priorityLabels[priority],
      category,
      message: formText(ctx.form, 'message', 10),
      created_at: now,
      updated_at: now,
      attachment: await attachmentOf(ctx.form.get('image')),
      comments: [],
    };
    ctx.customer.tickets.unshift(ticket);
    return ticketDetail(ctx, ticket);
  }],
  ['POST', '/tickets/:ticket/comments', true, 'form', async (ctx) => {
    const ticket = ticketOf(ctx);
    if (ticket.status === 'Closed') throw new ServiceError(409, 'TICKET_CLOSED', 'This ticket is closed.');
    ticket.comments.push({
      id: ticket.comments.length + 1,
      comment: formText(ctx.form, 'comment', 3),
      from_admin: false,
      created_at: new Date().toISOString(),
      attachment: await attachmentOf(ctx.form.get('image')),
    });
    ticket.status = 'Customer_Reply';
    ticket.status_label = 'With support';
    ticket.updated_at = new Date().toISOString();
    return ticketDetail(ctx, ticket);
  }],
  // Attachment downloads answer the file itself, not an envelope.
  ['GET', '/tickets/:ticket/attachments/:index/:name', true, 'none', (ctx) => {
    const ticket = ticketOf(ctx);
    const index = Number(ctx.params.index);
    const file = index === 0 ? ticket.attachment : ticket.comments[index - 1]?.attachment;
    if (!file || file.name !== ctx.params.name) throw notFound('ATTACHMENT_NOT_FOUND', 'That attachment is not available.');
    return { file };
  }],

];
