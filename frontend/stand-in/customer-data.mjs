// What one customer has: services with their connections, support tickets,
// offers claimed, free tests left, server moves and the route test reports
// the program sent. The demo account starts with one of each kind; a new
// account starts with nothing but the offers. `toJSON` and `saved` carry it
// across a restart; a field the data file lacks starts as for a new customer.
import { demoServices, demoTickets } from './demo-customer.mjs';
import { OfferBook } from './offer-book.mjs';
import { publicTunnel, tunnelsOf } from './wireguard.mjs';

const firstTicketId = 402;
const firstTunnelId = 301;
const list = (value) => (Array.isArray(value) ? value : []);
const wireGuardConnections = (services) => services.flatMap((s) => s.connections).filter((c) => c.protocol === 'wireguard');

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
  /** `demo`: the demo account's data; every WireGuard connection of the customer's gets a numbered copy of `tunnels`. */
  constructor({ demo = false, tunnels = tunnelsOf(), saved = {} } = {}) {
    this.services = Array.isArray(saved.services) ? saved.services : demo ? demoServices() : [];
    // The peers' tunnels, without ids, from the peers the stand-in was given
    // at this start or its loopback defaults: the connections' copies replace
    // what the data file held, which never holds a key.
    this.tunnels = tunnels;
    const given = new Set();
    for (const connection of wireGuardConnections(this.services)) {
      connection.tunnels = this.tunnelsFor(connection.tunnels, given);
    }
    this.tickets = Array.isArray(saved.tickets)
      ? saved.tickets.map((ticket) => mapTicketFiles(ticket, attachmentFromJSON))
      : demo ? demoTickets() : [];
    this.nextTicketId = Math.max(firstTicketId, ...this.tickets.map((t) => t.id + 1));
    this.transfers = new Map(list(saved.transfers)); // request_key of a completed move -> {service, target, answer}
    this.serverChanges = new Map(list(saved.serverChanges)); // service id -> times of its moves
    this.offers = new OfferBook(saved.offers);
    this.testReports = list(saved.testReports);
  }

  /**
   * A WireGuard connection's copy of the tunnels, each under an id no other
   * tunnel of the customer's has, as the service numbers its tunnels: the page
   * tells the chosen route by its id alone. The tunnel at each place keeps the
   * id the connection had there (`kept`, what the data file held), so that ids
   * last across a restart, unless another connection was `given` it first (an
   * older stand-in wrote the same ids into every connection). Any other tunnel
   * gets an id above all of the customer's.
   */
  tunnelsFor(kept = [], given = new Set()) {
    const held = wireGuardConnections(this.services).flatMap((c) => list(c.tunnels).map((t) => t.id));
    let last = Math.max(firstTunnelId - 1, ...held.filter(Number.isInteger));
    return this.tunnels.map((tunnel, index) => {
      const id = kept[index]?.id;
      const own = Number.isInteger(id) && !given.has(id) ? id : ++last;
      given.add(own);
      return { id: own, ...tunnel };
    });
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
