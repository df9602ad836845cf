import { screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { AnnouncementsBar } from '../../src/layout/AnnouncementsBar';
import { ServiceNoticeBanner } from '../../src/layout/ServiceNoticeBanner';
import { renderPage } from './render-page';

beforeEach(() => localStorage.clear());

// The direction a text is laid out in: that of the nearest element that names one.
const directionOf = (element: Element) => element.closest('[dir]')?.getAttribute('dir');

const english = 'This account service is the local stand-in.';
const persian = 'این سرویس نمونهٔ محلی است.';

describe('texts from the service on a Persian page', () => {
  it.each([
    ['an English announcement', { title: 'Stand-in', content: english }, 'ltr', 'ltr'],
    ['a Persian announcement', { title: 'اطلاعیه', content: persian }, 'rtl', 'rtl'],
    ['a Persian title over English content', { title: 'اطلاعیه', content: english }, 'rtl', 'ltr'],
    ['an announcement of digits only', { content: '2026' }, 'rtl', 'rtl'],
  ])('lays out %s in its own direction', (_, announcement, row, content) => {
    renderPage(<AnnouncementsBar />, { locale: 'fa', init: { announcements: [{ id: 1, ...announcement }] } });
    const text = within(screen.getByTestId('announcement')).getByText(announcement.content);
    expect(directionOf(text.closest('p')!)).toBe(row);
    // The content keeps its own direction inside the row, whatever the title's.
    expect(directionOf(text)).toBe(content);
  });

  it.each([
    ['an English maintenance message', { maintenance: true, maintenance_message: english }, english, 'ltr'],
    ['a Persian maintenance message', { maintenance: true, maintenance_message: persian }, persian, 'rtl'],
    ['the page\'s own maintenance text', { maintenance: true }, 'سرویس در حال حاضر در دست تعمیر است.', 'rtl'],
  ])('lays out %s in its own direction', (_, init, message, direction) => {
    renderPage(<ServiceNoticeBanner />, { locale: 'fa', init });
    expect(directionOf(within(screen.getByTestId('service-notice')).getByText(message))).toBe(direction);
  });
});
