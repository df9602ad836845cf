// Two sockets joined both ways; either one ending or failing ends both.
export function splice(one, other) {
  const end = () => {
    one.destroy();
    other.destroy();
  };
  for (const side of [one, other]) {
    side.on('error', end);
    side.on('close', end);
  }
  one.pipe(other).pipe(one);
}
