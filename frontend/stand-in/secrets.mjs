// What the service keeps of its customers' secrets: a SHA-256 digest of each
// token (random tokens are too long to guess back from a digest) and a salted
// scrypt hash of each password, so that a copy of the data file signs no one in.
import { createHash, randomBytes, scrypt, scryptSync, timingSafeEqual } from 'node:crypto';
import { promisify } from 'node:util';

const scryptAsync = promisify(scrypt);
const cost = { N: 16384, r: 8, p: 1 };
const hashLength = 32;

export const tokenDigest = (token) => createHash('sha256').update(token).digest('hex');

/** "scrypt$N$r$p$salt$hash": the parameters travel with the hash, so they can change later. */
export function hashPassword(password) {
  const salt = randomBytes(16);
  const hash = scryptSync(password, salt, hashLength, cost);
  return ['scrypt', cost.N, cost.r, cost.p, salt.toString('base64'), hash.toString('base64')].join('$');
}

export async function passwordMatches(password, stored) {
  if (typeof password !== 'string' || typeof stored !== 'string') return false;
  const [scheme, N, r, p, salt, hash] = stored.split('$');
  if (scheme !== 'scrypt' || !hash) return false;
  const expected = Buffer.from(hash, 'base64');
  const actual = await scryptAsync(password, Buffer.from(salt, 'base64'), expected.length, {
    N: Number(N),
    r: Number(r),
    p: Number(p),
  });
  return timingSafeEqual(actual, expected);
}
