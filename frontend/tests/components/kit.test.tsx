import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Button, Dialog, DialogContent, DialogTitle, Spinner, useCountdown } from '../../src/components/ui';

describe('useCountdown', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(1_000_000);
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    ['no deadline', null, 0],
    ['a passed deadline', 999_000, 0],
    ['exactly now', 1_000_000, 0],
    ['a part second ahead rounds up', 1_000_001, 1],
    ['whole seconds ahead', 1_030_000, 30],
  ])('gives the seconds left for %s', (_, deadline, seconds) => {
    const { result } = renderHook(() => useCountdown(deadline));
    expect(result.current).toBe(seconds);
  });

  it('counts down every second and stops at zero', () => {
    const { result } = renderHook(() => useCountdown(1_002_500));
    expect(result.current).toBe(3);
    act(() => vi.advanceTimersByTime(1000));
    expect(result.current).toBe(2);
    act(() => vi.advanceTimersByTime(5000));
    expect(result.current).toBe(0);
  });

  it('restarts for a new deadline and runs no timer without one', () => {
    const { result, rerender } = renderHook(({ deadline }) => useCountdown(deadline), {
      initialProps: { deadline: 1_001_000 as number | null },
    });
    rerender({ deadline: 1_060_000 });
    expect(result.current).toBe(60);
    rerender({ deadline: null });
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('kit', () => {
  it('a button inside a form does not submit it unless asked', () => {
    const submit = vi.fn((event: Event) => event.preventDefault());
    render(
      <form onSubmit={(e) => submit(e.nativeEvent)}>
        <Button>plain</Button>
        <Button type="submit">send</Button>
      </form>,
    );
    fireEvent.click(screen.getByText('plain'));
    expect(submit).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('send'));
    expect(submit).toHaveBeenCalledOnce();
  });

  it('a disabled button ignores clicks', () => {
    const click = vi.fn();
    render(<Button disabled onClick={click}>off</Button>);
    fireEvent.click(screen.getByText('off'));
    expect(click).not.toHaveBeenCalled();
  });

  it('the spinner is a status labelled Loading', () => {
    render(<Spinner />);
    expect(screen.getByRole('status', { name: 'Loading' })).toBeTruthy();
  });

  it('the dialog closes through its labelled close button, which can be left out', () => {
    const change = vi.fn();
    const { rerender } = render(
      <Dialog open onOpenChange={change}>
        <DialogContent aria-describedby={undefined}>
          <DialogTitle>T</DialogTitle>
        </DialogContent>
      </Dialog>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(change).toHaveBeenCalledWith(false);
    rerender(
      <Dialog open onOpenChange={change}>
        <DialogContent aria-describedby={undefined} showCloseButton={false}>
          <DialogTitle>T</DialogTitle>
        </DialogContent>
      </Dialog>,
    );
    expect(screen.queryByRole('button', { name: 'Close' })).toBeNull();
  });
});
