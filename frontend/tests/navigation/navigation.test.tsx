import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { NavigationProvider, navItems, useNavigation } from '../../src/navigation';

describe('navigation', () => {
  it('lists the six views in their order with their label keys', () => {
    expect(navItems.map((item) => [item.id, item.labelKey])).toEqual([
      ['connection', 'nav.connection'],
      ['servers', 'nav.servers'],
      ['split', 'nav.split'],
      ['tickets', 'nav.tickets'],
      ['settings', 'nav.settings'],
      ['account', 'nav.account'],
    ]);
  });

  it('starts at "connection" on every mount and goes where it is told', () => {
    const first = renderHook(() => useNavigation(), { wrapper: NavigationProvider });
    expect(first.result.current.view).toBe('connection');
    act(() => first.result.current.go('tickets'));
    expect(first.result.current.view).toBe('tickets');
    first.unmount();

    const again = renderHook(() => useNavigation(), { wrapper: NavigationProvider });
    expect(again.result.current.view).toBe('connection');
  });

  it('fails outside its provider', () => {
    expect(() => renderHook(() => useNavigation())).toThrow(
      'useNavigation must be used within NavigationProvider',
    );
  });
});
