import { generateKeyPairSync } from 'node:crypto';

/** A fresh X25519 key pair in WireGuard's form: 32 raw bytes in base64 each. */
export function wireGuardKeys() {
  const { privateKey, publicKey } = generateKeyPairSync('x25519');
  const raw = (key: typeof privateKey, type: 'pkcs8' | 'spki') => key.export({ format: 'der', type }).subarray(-32).toString('base64');
  return { privateKey: raw(privateKey, 'pkcs8'), publicKey: raw(publicKey, 'spki') };
}
