import { mkdirSync } from 'node:fs';
import { expect, test, type Page } from '@playwright/test';
import { demoAccount, demoCode } from '../stand-in/index.mjs';
import { pointPageAt, screenshots, useStandIn } from './support/stand-in';

// The test build of the page in Chromium, its account service the stand-in.
const standIn = useStandIn();

async function pointAtStandIn(page: Page) {
  await pointPageAt(page, standIn());
  await expect(page.locator('input[type="tel"]')).toBeVisible();
}

async function openSignIn(page: Page, locale: 'en' | 'fa' = 'en') {
  await page.addInitScript((chosen) => localStorage.setItem('locale', chosen), locale);
  await page.goto('/');
  await pointAtStandIn(page);
}

const signedIn = (page: Page) =>
  page.evaluate(async () => (await window.__halvicorTest!.api.readSession()) !== null);

async function expectSignedIn(page: Page) {
  await expect.poll(() => signedIn(page)).toBe(true);
  await expect(page.getByLabel('Mobile number')).toHaveCount(0);
  await expect(page.getByRole('textbox', { name: 'Enter the verification code' })).toHaveCount(0);
}

const answered = (path: string) => standIn().requests.filter((r) => r.path.endsWith(path)).map((r) => r.status);

async function enterCode(page: Page, code = demoCode) {
  await page.getByRole('textbox', { name: 'Enter the verification code' }).pressSequentially(code);
}

/** Signs in with a password on a fresh page. */
async function signInWithPassword(page: Page, mobile: string, password: string) {
  // The browser adapter's store lives in memory: a new page starts signed out.
  await page.reload();
  await pointAtStandIn(page);
  await page.getByLabel('Mobile number').fill(mobile);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Log in', exact: true }).click();
  await expectSignedIn(page);
}

test('the sign-in screen in both languages', async ({ page }) => {
  mkdirSync(screenshots, { recursive: true });
  await openSignIn(page, 'fa');
  await expect(page.getByRole('button', { name: 'ورود با کد یک‌بار مصرف' })).toBeVisible();
  expect(await page.evaluate(() => document.documentElement.dir)).toBe('rtl');
  await page.screenshot({ path: `${screenshots}sign-in-fa.png` });

  await page.evaluate(() => localStorage.setItem('locale', 'en'));
  await openSignIn(page, 'en');
  await expect(page.getByRole('heading', { name: 'Sign in' })).toBeVisible();
  await page.screenshot({ path: `${screenshots}sign-in-en.png` });
});

test('signs in with a password, and shows a wrong one', async ({ page }) => {
  await openSignIn(page);
  await page.getByLabel('Mobile number').fill(` ${demoAccount.mobile} `);
  await page.getByLabel('Password', { exact: true }).fill('not the password');
  await page.getByRole('button', { name: 'Log in', exact: true }).click();
  await expect(page.getByRole('alert')).toHaveText('That mobile number or password is not correct.');
  await expect(page.getByTestId('login-diagnostic')).toContainText(
    'Reference: /auth/login \u2192 401 AUTH_INVALID_CREDENTIALS \u00b7 req_',
  );

  await page.getByLabel('Password', { exact: true }).fill(demoAccount.password);
  await page.getByRole('button', { name: 'Log in', exact: true }).click();
  await expectSignedIn(page);
  expect(answered('/auth/login')).toEqual([401, 200]);
});

test('a number typed in Persian digits is the same account as in ASCII digits', async ({ page }) => {
  const persian = (text: string) => text.replace(/[0-9]/g, (digit) => String.fromCharCode(0x06f0 + Number(digit)));
  await openSignIn(page, 'fa');
  await page.locator('input[type="tel"]').pressSequentially(persian(demoAccount.mobile));
  await expect(page.locator('input[type="tel"]')).toHaveValue(demoAccount.mobile);
  await page.locator('input[type="password"]').first().fill(demoAccount.password);
  await page.locator('button[type="submit"]').click();
  await expect.poll(() => signedIn(page)).toBe(true);
  const user = await page.evaluate(async () => (await window.__halvicorTest!.api.readSession())?.user);
  expect(user).toMatchObject({ mobile: demoAccount.mobile });

  // Creating an account for it in Persian digits finds the one that exists.
  await page.reload();
  await pointAtStandIn(page);
  await page.getByRole('button', { name: 'ساخت حساب کاربری' }).click();
  await page.locator('input[type="tel"]').pressSequentially(persian(demoAccount.mobile));
  await page.locator('button[type="submit"]').click();
  await expect(page.getByRole('alert')).toHaveText('با این شماره قبلاً حساب ساخته شده است. وارد شوید.');
  expect(answered('/auth/register/start')).toEqual([409]);
});

test('signs in with a one-time code', async ({ page }) => {
  await openSignIn(page);
  await page.getByLabel('Mobile number').fill(demoAccount.mobile);
  await page.getByRole('button', { name: 'Log in with a one-time code' }).click();
  await expect(page.getByText(`We sent a 6-digit code to ${demoAccount.mobile}.`)).toBeVisible();
  await expect(page.getByRole('button', { name: 'You can request a new code in 60s' })).toBeDisabled();
  await expect(page.getByText(/This code expires in (300|299)s/)).toBeVisible();

  await enterCode(page, '000000');
  await expect(page.getByRole('alert')).toHaveText('That code is not correct.');
  // the code input has the focus back for the next try
  await page.keyboard.type(demoCode);
  await expectSignedIn(page);
  expect(answered('/auth/otp/verify')).toEqual([422, 200]);
});

test('creates an account whose password then signs in', async ({ page }) => {
  const mobile = '09351112233';
  await openSignIn(page);
  await page.getByRole('button', { name: 'Create an account' }).click();
  await page.getByLabel('Mobile number').fill(mobile);
  await page.getByLabel('Password (optional)').fill('new-secret');
  await page.getByRole('button', { name: 'Send code' }).click();
  await expect(page.getByRole('button', { name: 'Create account' })).toBeVisible();
  await enterCode(page);
  await expectSignedIn(page);
  expect(answered('/auth/register/verify')).toEqual([200]);

  await signInWithPassword(page, mobile, 'new-secret');
});

test('resets a password, which then signs in', async ({ page }) => {
  await openSignIn(page);
  await page.getByRole('button', { name: 'Forgot your password?' }).click();
  await page.getByLabel('Mobile number').fill(demoAccount.mobile);
  await page.getByRole('button', { name: 'Send code' }).click();
  await expect(page.getByText('This signs you out on every other device.')).toBeVisible();
  await enterCode(page);
  const verify = page.getByRole('button', { name: 'Set password and sign in' });
  await page.getByLabel('New password').fill('fresh');
  await expect(verify).toBeDisabled();
  await page.getByLabel('New password').fill('fresh-password');
  await verify.click();
  await expectSignedIn(page);
  expect(answered('/auth/password/reset')).toEqual([200]);

  await signInWithPassword(page, demoAccount.mobile, 'fresh-password');
});
