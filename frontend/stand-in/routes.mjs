// The account service's endpoints: [method, path pattern, bearer required, body kind, handler].
// A handler gives the envelope's data, or {data, meta} for extra meta, or
// {noContent: true}; it throws a ServiceError for an error answer.
import { requireText } from './accounts.mjs';
import { CustomerData } from './customer-data.mjs';
import { appCatalogRoutes } from './app-catalog.mjs';
import { initAnswer } from './service-catalog.mjs';
import { offerRoutes } from './offer-routes.mjs';
import { serviceRoutes } from './service-routes.mjs';
import { ticketRoutes } from './ticket-routes.mjs';
import { ServiceError, invalid } from './service-error.mjs';

function signedInAnswer(ctx, user) {
  return ctx.accounts.issue(user);
}

// device_id, platform and app_version of the sign-in bodies match the request's headers.
function checkDevice(ctx) {
  const { body, headers } = ctx;
  if (body.device_id !== headers['x-device-id']) throw invalid('device_id must be the X-Device-Id', { field: 'device_id' });
  if (body.platform !== headers['x-app-platform']) throw invalid('platform must be the X-App-Platform', { field: 'platform' });
  if (body.app_version !== headers['x-app-version']) throw invalid('app_version must be the X-App-Version', { field: 'app_version' });
}

export const routes = [
  ['GET', '/init', false, 'none', () => initAnswer],

  ['POST', '/auth/login', false, 'json', async (ctx) => {
    checkDevice(ctx);
    const user = ctx.accounts.userOf(requireText(ctx.body, 'mobile').trim());
    if (ctx.body.password === undefined) {
      return { otp_required: true, ...ctx.accounts.challenge('login', user.mobile, { password_set: user.passwordHash !== null }) };
    }
    if (!(await ctx.accounts.passwordMatches(user, ctx.body.password))) {
      throw new ServiceError(401, 'AUTH_INVALID_CREDENTIALS', 'That mobile number or password is not correct.');
    }
    return { otp_required: false, ...signedInAnswer(ctx, user) };
  }],
  ['POST', '/auth/otp/resend', false, 'json', (ctx) => ctx.accounts.resend(requireText(ctx.body, 'login_challenge'))],
  ['POST', '/auth/otp/verify', false, 'json', (ctx) => {
    checkDevice(ctx);
    const challenge = ctx.accounts.redeem('login', requireText(ctx.body, 'login_challenge'), ctx.body.code);
    return signedInAnswer(ctx, ctx.accounts.userOf(challenge.mobile));
  }],
  ['POST', '/auth/register/start', false, 'json', (ctx) => {
    const mobile = requireText(ctx.body, 'mobile').trim();
    if (ctx.accounts.users.has(mobile)) {
      throw new ServiceError(409, 'AUTH_ACCOUNT_EXISTS', 'An account already exists for that number.');
    }
    return ctx.accounts.challenge('register', mobile);
  }],
  ['POST', '/auth/register/verify', false, 'json', (ctx) => {
    checkDevice(ctx);
    const challenge = ctx.accounts.redeem('register', requireText(ctx.body, 'register_challenge'), ctx.body.code);
    const password = typeof ctx.body.password === 'string' && ctx.body.password !== '' ? ctx.body.password : null;
    const user = ctx.accounts.add(challenge.mobile, password);
    ctx.customers.set(user.id, new CustomerData());
    return signedInAnswer(ctx, user);
  }],
  ['POST', '/auth/password/forgot', false, 'json', (ctx) =>
    ctx.accounts.challenge('reset', ctx.accounts.userOf(requireText(ctx.body, 'mobile').trim()).mobile)],
  ['POST', '/auth/password/reset', false, 'json', (ctx) => {
    checkDevice(ctx);
    const password = requireText(ctx.body, 'new_password');
    if (password.length < 6) throw invalid('new_password needs at least 6 characters', { field: 'new_password' });
    const challenge = ctx.accounts.redeem('reset', requireText(ctx.body, 'password_reset_challenge'), ctx.body.code);
    const user = ctx.accounts.userOf(challenge.mobile);
    ctx.accounts.setPassword(user, password);
    return signedInAnswer(ctx, user);
  }],
  ['POST', '/auth/refresh', false, 'json', (ctx) => ctx.accounts.rotate(ctx.body.refresh_token)],
  ['POST', '/auth/logout', true, 'none', (ctx) => {
    ctx.accounts.endFamily(ctx.grant.family);
    return null;
  }],

  ['GET', '/profile', true, 'none', (ctx) => {
    const user = ctx.grant.user;
    return { mobile: user.mobile, name: user.name, status: user.status, created_at: user.created_at, password_set: user.passwordHash !== null };
  }],

  ...serviceRoutes,

  ...offerRoutes,

  ...ticketRoutes,

  ...appCatalogRoutes,
];
