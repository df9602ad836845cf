/** A subscription link the program cannot use; the node then counts as unsupported. */
export class NodeUriError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'NodeUriError';
  }
}
