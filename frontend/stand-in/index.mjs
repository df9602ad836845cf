export { startStandIn } from './server.mjs';
export { demoAccount, demoCode } from './accounts.mjs';
