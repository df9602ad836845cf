// The stand-in's whole state, the accounts and each customer's data: made
// fresh, or rebuilt from what the data file holds, and the snapshot written
// back to it.
import { Accounts, demoAccount } from './accounts.mjs';
import { CustomerData } from './customer-data.mjs';

/** `saved`: the data file's document, or null for a fresh start. */
export function restoreState(saved, { accessTtlS, tunnels }) {
  const accounts = new Accounts({ accessTtlS, saved: saved?.accounts });
  const demoId = accounts.users.get(demoAccount.mobile).id;
  const customers = new Map();
  for (const [id, data] of Object.entries(saved?.customers ?? {})) {
    customers.set(Number(id), new CustomerData({ demo: Number(id) === demoId, tunnels, saved: data }));
  }
  /** The customer's data, made on first use: the demo account's, or an empty one. */
  const customerOf = (user) => {
    if (!customers.has(user.id)) customers.set(user.id, new CustomerData({ demo: user.id === demoId, tunnels }));
    return customers.get(user.id);
  };
  return { accounts, customers, customerOf };
}

export function snapshot({ accounts, customers }) {
  return { accounts: accounts.toJSON(), customers: Object.fromEntries(customers) };
}
