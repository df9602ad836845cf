import { act, fireEvent, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { AnnouncementsBar } from '../../src/layout/AnnouncementsBar';
import { setFakeFacilityHandler } from '../../src/shell/browser';
import { renderPage } from './render-page';

const initWith = (announcements: unknown[], support: unknown = { site_url: 'https://help.example/base/' }) => ({
  announcements,
  support,
});

const rows = () => screen.queryAllByTestId('announcement');
const rowTexts = () => rows().map((row) => row.querySelector('p')!.textContent);
const stored = () => JSON.parse(localStorage.getItem('announcementsSeen') ?? 'null');

beforeEach(() => localStorage.clear());

describe('AnnouncementsBar', () => {
  it('shows nothing while "/init" is loading or has failed', () => {
    renderPage(<AnnouncementsBar />);
    expect(screen.queryByTestId('announcements')).toBeNull();
    renderPage(<AnnouncementsBar />, { init: initWith([{ id: 1, title: 'kept' }]), initFailed: true });
    expect(screen.queryByTestId('announcements')).toBeNull();
  });

  it('orders by priority, highest first, keeping the service order among equals', () => {
    renderPage(<AnnouncementsBar />, {
      init: initWith([
        { id: 1, title: 'a' },
        { id: 2, title: 'b', priority: 5 },
        { id: 3, title: 'c', priority: 0 },
        { id: 4, title: 'd', priority: -1 },
        { id: 5, title: 'e', priority: 5 },
        { title: 'no id' },
        'not a record',
      ]),
    });
    expect(rowTexts()).toEqual(['b', 'e', 'a', 'c', 'd']);
  });

  it('joins title and content, and shows the service text as text', () => {
    renderPage(<AnnouncementsBar />, {
      init: initWith([
        { id: 1, title: 'Title', content: '<img src=x onerror=alert(1)>body' },
        { id: 2, content: 'only content' },
        { id: 3, title: 'only title' },
      ]),
    });
    expect(rowTexts()).toEqual(['Title — <img src=x onerror=alert(1)>body', 'only content', 'only title']);
    expect(rows()[0].querySelector('p')!.title).toBe('Title — <img src=x onerror=alert(1)>body');
    expect(rows()[0].querySelector('img[src="x"]')).toBeNull();
  });

  it.each([
    ['dismissible by default', {}, true],
    ['not dismissible', { is_dismissible: false }, false],
    ['sticky although dismissible', { is_dismissible: true, is_sticky: true }, false],
    ['not sticky', { is_sticky: false }, true],
  ])('dismiss button: %s', (_, fields, shown) => {
    renderPage(<AnnouncementsBar />, { init: initWith([{ id: 1, title: 'x', ...fields }]) });
    expect(within(rows()[0]).queryByRole('button', { name: 'Dismiss' }) !== null).toBe(shown);
  });

  it.each([
    ['an absolute address', { link: 'https://news.example/1' }, initWith([]).support, 'https://news.example/1'],
    ['a relative one against the support site', { link: 'n/1' }, initWith([]).support, 'https://help.example/base/n/1'],
    ['a relative one against the website without a support site', { link: '/n/1' }, null, 'https://www.pelvane.example/n/1'],
    ['a script address', { link: 'javascript:alert(1)' }, initWith([]).support, null],
    ['a local file', { link: 'file:///etc/passwd' }, initWith([]).support, null],
    ['no link', {}, initWith([]).support, null],
  ])('opens %s through the opener', (_, fields, support, opened) => {
    const calls: unknown[] = [];
    setFakeFacilityHandler('opener', 'open_url', (args) => void calls.push(args.url));
    renderPage(<AnnouncementsBar />, { init: initWith([{ id: 1, title: 'x', ...fields }], support) });
    const open = within(rows()[0]).queryByRole('button', { name: 'Open' });
    if (opened === null) {
      expect(open).toBeNull();
      return;
    }
    fireEvent.click(open!);
    expect(calls).toEqual([opened]);
  });

  it('loads an image only over https, and uses the colours only when both are given', () => {
    renderPage(<AnnouncementsBar />, {
      init: initWith([
        { id: 1, title: 'a', image: 'https://cdn.example/a.png', bg_color: '#102030', text_color: '#ffffff' },
        { id: 2, title: 'b', image: 'http://cdn.example/b.png', bg_color: '#102030' },
      ]),
    });
    const [secure, plain] = rows();
    expect(secure.querySelector('img')!.getAttribute('src')).toBe('https://cdn.example/a.png');
    expect(secure.style.backgroundColor).toBe('rgb(16, 32, 48)');
    expect(secure.style.color).toBe('rgb(255, 255, 255)');
    expect(plain.querySelector('img')).toBeNull();
    expect(plain.querySelector('svg')).not.toBeNull();
    expect(plain.getAttribute('style')).toBeNull();
  });

  it.each([
    ['not JSON', '{oops', ['a', 'b', 'c']],
    ['not an array', '{"1":true}', ['a', 'b', 'c']],
    ['ids among other entries', '[1, "2", null, 3.5, 3]', ['b']],
  ])('reads the stored list when it is %s', (_, value, shown) => {
    localStorage.setItem('announcementsSeen', value);
    renderPage(<AnnouncementsBar />, { init: initWith([{ id: 1, title: 'a' }, { id: 2, title: 'b' }, { id: 3, title: 'c' }]) });
    expect(rowTexts()).toEqual(shown);
  });

  it('a dismissal hides at once and lasts across starts, except for "always" announcements', async () => {
    // Each start of the program is a fresh load of the page's modules.
    const start = async () => {
      vi.resetModules();
      const [bar, page, texts] = await Promise.all([
        import('../../src/layout/AnnouncementsBar'),
        import('./render-page'),
        import('../../src/i18n/dictionaries'),
      ]);
      // A start fetches its language's texts before it renders.
      await texts.loadDictionary('en');
      return { Bar: bar.AnnouncementsBar, render: page.renderPage };
    };
    const init = initWith([
      { id: 1, title: 'once' },
      { id: 2, title: 'always', show_frequency: 'always' },
    ]);
    const first = await start();
    const shown = first.render(<first.Bar />, { init });
    for (const row of rows()) act(() => fireEvent.click(within(row).getByRole('button', { name: 'Dismiss' })));
    expect(screen.queryByTestId('announcements')).toBeNull();
    expect(stored()).toEqual([1]);
    shown.unmount();

    // Signed out and in again within the same run.
    const again = first.render(<first.Bar />, { init });
    expect(screen.queryByTestId('announcements')).toBeNull();
    again.unmount();

    const next = await start();
    next.render(<next.Bar />, { init });
    expect(rowTexts()).toEqual(['always']);
  });

  it('keeps only the last 50 dismissals', () => {
    const old = Array.from({ length: 50 }, (_, i) => 100 + i);
    localStorage.setItem('announcementsSeen', JSON.stringify(old));
    const init = initWith([{ id: 7, title: 'new' }, { id: 100, title: 'oldest' }]);
    const first = renderPage(<AnnouncementsBar />, { init });
    expect(rowTexts()).toEqual(['new']);
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    expect(stored()).toEqual([...old.slice(1), 7]);
    first.unmount();

    renderPage(<AnnouncementsBar />, { init });
    expect(rowTexts()).toEqual(['oldest']);
  });

  it('a failing write still hides the announcement for this run', () => {
    const setItem = Storage.prototype.setItem;
    renderPage(<AnnouncementsBar />, { init: initWith([{ id: 1, title: 'a' }]) });
    Storage.prototype.setItem = () => {
      throw new Error('quota');
    };
    try {
      fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    } finally {
      Storage.prototype.setItem = setItem;
    }
    expect(screen.queryByTestId('announcements')).toBeNull();
    expect(localStorage.getItem('announcementsSeen')).toBeNull();
  });
});
