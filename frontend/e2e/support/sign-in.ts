import { expect, type Page } from '@playwright/test';
import { demoAccount, type StandIn } from '../../stand-in/index.mjs';
import { pointPageAt } from './stand-in';

/** Opens the page in `locale`, points it at the stand-in and signs the demo account in through the form. */
export async function openSignedIn(page: Page, standIn: StandIn, locale: 'en' | 'fa') {
  await page.addInitScript((chosen) => localStorage.setItem('locale', chosen), locale);
  await page.goto('/');
  await pointPageAt(page, standIn);
  // The form by its fields, whatever the language.
  await page.locator('input[type="tel"]').fill(demoAccount.mobile);
  await page.locator('input[type="password"]').first().fill(demoAccount.password);
  await page.locator('button[type="submit"]').click();
  await expect(page.getByTestId('home-screen')).toBeVisible();
}
