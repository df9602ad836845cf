import { afterEach, describe, expect, it, vi } from 'vitest';
import { loadEntryAfterFirstPaint } from '../../src/layout/load-entry';

const entries = () => [...document.head.querySelectorAll<HTMLScriptElement>('script[type=module]')].map((s) => s.src);

afterEach(() => {
  document.head.innerHTML = '';
  vi.restoreAllMocks();
});

describe("loading the page's entry", () => {
  it('waits for the paint of a visible window, as a module script', () => {
    vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('visible');
    loadEntryAfterFirstPaint('/assets/index-1.js');
    expect(entries()).toEqual([]);
  });

  it('loads at once in a hidden window, which will not paint', () => {
    vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    loadEntryAfterFirstPaint('/assets/index-1.js');
    expect(entries()).toEqual([`${location.origin}/assets/index-1.js`]);
    expect(document.head.querySelector('script')!.crossOrigin).toBe('');
  });
});
