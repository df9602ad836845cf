// Runs the account-service stand-in until stopped:
//   node stand-in/main.mjs [--ports A,B,C] [--log FILE] [--access-ttl SECONDS]
// Prints one JSON line when ready: {"baseUrls": [...], "caFile": "..."}.
import { parseArgs } from 'node:util';
import { startStandIn } from './server.mjs';
import { demoAccount, demoCode } from './accounts.mjs';

const { values } = parseArgs({
  options: {
    ports: { type: 'string', default: '0,0,0' },
    log: { type: 'string' },
    'access-ttl': { type: 'string' },
  },
});

const standIn = await startStandIn({
  ports: values.ports.split(',').map(Number),
  logFile: values.log,
  accessTtlS: values['access-ttl'] ? Number(values['access-ttl']) : undefined,
});
console.log(JSON.stringify({ baseUrls: standIn.baseUrls, caFile: standIn.caFile }));
console.error(
  `account-service stand-in ready; demo account ${demoAccount.mobile} / ${demoAccount.password}, every one-time code ${demoCode}`,
);

const stop = () => standIn.stop().then(() => process.exit(0));
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
