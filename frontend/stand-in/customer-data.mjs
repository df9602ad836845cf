// What one customer has: services with their connections, support tickets,
// offers claimed, free tests left, server moves and the route test reports
// the program sent. The demo account starts with one of each kind; a new
// account starts with nothing but the offers. `toJSON` and `saved` carry it
// across a restart; a field the data file lacks starts as for a new customer.
import { demoServices, demoTickets, setWireGuardTunnels } from './demo-customer.mjs';
import { OfferBook } from './offer-book.mjs';
import { publicTunnel, tunnelsOf } from './wireguard.mjs';

const firstTicketId = 402;
const list = (value) => (Array.isArray(value) ? value : []);

const attachmentToJSON = (file) => file && { name: file.name, contentType: file.contentType, base64: file.bytes.toString('base64') };
const attachmentFromJSON = (file) => file && { name: file.name, contentType: file.contentType, bytes: Buffer.from(file.base64, 'base64') };

function mapTicketFiles(ticket, convert) {
  return {
    ...ticket,
    attachment: convert(ticket.attachment),
    comments: ticket.comments.map((comment) => ({ ...comment, attachment: convert(comment.attachment) })),
  };
}

export class CustomerData {
  /** `demo`: the demo account's data; every WireGuard connection of the customer's gets `tunnels`. */
  constructor({ demo = false, tunnels = tunnelsOf(), saved = {} } = {}) {
    this.services = Array.isArray(saved.services) ? saved.services : demo ? demoServices() : [];
    this.tunnels = tunnels; // also those of the services made later; never written to the data file
    setWireGuardTunnels(this.services, tunnels);
    this.tickets = Array.isArray(saved.tickets)
      ? saved.tickets.map((ticket) => mapTicketFiles(ticket, attachmentFromJSON))
      : demo ? demoTickets() : [];
    this.nextTicketId = Math.max(firstTicketId, ...this.tickets.map((t) => t.id + 1));
    this.transfers = new Map(list(saved.transfers)); // request_key of a completed move -> {service, target, answer}
    this.serverChanges = new Map(list(saved.serverChanges)); // service id -> times of its moves
    this.offers = new OfferBook(saved.offers);
    this.testReports = list(saved.testReports);
  }

  /** Everything but the peers' keys, which come with the tunnels at every start. */
  toJSON() {
    return {
      services: this.services.map((service) => ({
        ...service,
        connections: service.connections.map((connection) => ({ ...connection, tunnels: connection.tunnels.map(publicTunnel) })),
      })),
      tickets: this.tickets.map((ticket) => mapTicketFiles(ticket, attachmentToJSON)),
      transfers: [...this.transfers],
      serverChanges: [...this.serverChanges],
      offers: this.offers,
      testReports: this.testReports,
    };
  }
}
