import { act, render } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useContentTop } from '../../src/layout/useContentTop';

let bottom = 0;
let observed: (() => void) | undefined;
const disconnect = vi.fn();

class FakeResizeObserver {
  constructor(callback: () => void) {
    observed = callback;
  }
  observe() {}
  disconnect = disconnect;
}

function Notices() {
  const ref = useRef<HTMLDivElement>(null);
  useContentTop(ref);
  return <div ref={ref} data-testid="notices" />;
}

const contentTop = () => document.documentElement.style.getPropertyValue('--content-top');

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  document.documentElement.style.removeProperty('--content-top');
});

describe('--content-top', () => {
  it('follows the bottom of the notices at first, on their resize and on the window resize, until they go', () => {
    vi.stubGlobal('ResizeObserver', FakeResizeObserver);
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(() => ({ bottom }) as DOMRect);
    bottom = 36.4;
    const view = render(<Notices />);
    expect(contentTop()).toBe('36px');

    bottom = 71.6;
    act(() => observed!());
    expect(contentTop()).toBe('72px');

    bottom = 100;
    act(() => void window.dispatchEvent(new Event('resize')));
    expect(contentTop()).toBe('100px');

    view.unmount();
    expect(disconnect).toHaveBeenCalledOnce();
    bottom = 5;
    window.dispatchEvent(new Event('resize'));
    expect(contentTop()).toBe('100px');
  });

  it('still follows the window without a resize observer', () => {
    vi.stubGlobal('ResizeObserver', undefined);
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(() => ({ bottom }) as DOMRect);
    bottom = 10;
    render(<Notices />);
    bottom = 20;
    act(() => void window.dispatchEvent(new Event('resize')));
    expect(contentTop()).toBe('20px');
  });
});
