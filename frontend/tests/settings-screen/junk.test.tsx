import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { junkFields, junkOrderWrong, junkValue, randomJunk } from '../../src/settings-screen/junk';
import { renderSettings } from './render-settings';

const bounds = (field: string) => junkFields.find((entry) => entry.field === field)!;

describe('junk values', () => {
  it.each([
    ['junkJc', '0', 1],
    ['junkJc', '128', 128],
    ['junkJc', '129', 128],
    ['junkJmin', '0', 0],
    ['junkJmin', '-3', 0],
    ['junkJmin', '1280', 1279],
    ['junkJmax', '0', 1],
    ['junkJmax', '5000', 1280],
    ['junkJd', '1281', 1280],
    ['junkJd', '2.5', 3],
    ['junkJd', '2.4', 2],
    ['junkJd', '', null],
    ['junkJd', '  ', null],
    ['junkJc', 'abc', undefined],
    ['junkJc', '۵', 5],
    ['junkJmax', '۱۲۸۰', 1280],
    ['junkJd', '٤٢', 42],
    ['junkJmin', ' ۲.۵ ', 3],
  ])('%s given "%s" stores %s', (field, input, expected) => {
    expect(junkValue(input, bounds(field))).toBe(expected);
  });

  it.each([
    [10, 10, true],
    [10, 9, true],
    [10, 11, false],
    [null, 5, false],
    [5, null, false],
    [0, 1, false],
  ])('Jmin %s with Jmax %s is out of order: %s', (junkJmin, junkJmax, wrong) => {
    expect(junkOrderWrong({ junkJmin, junkJmax })).toBe(wrong);
  });

  it.each([
    ['the lowest draw', () => 0, { junkJc: 1, junkJmin: 1, junkJmax: 2 }],
    ['the highest draw', () => 0.999999, { junkJc: 100, junkJmin: 200, junkJmax: 201 }],
  ])('randomize at %s stays within its bounds', (_, random, expected) => {
    expect(randomJunk(random)).toEqual(expected);
  });

  it('randomize never gives Jmax at or below Jmin, nor above 201', () => {
    for (let run = 0; run < 2000; run++) {
      const { junkJc, junkJmin, junkJmax } = randomJunk();
      expect(Number.isInteger(junkJc) && junkJc! >= 1 && junkJc! <= 100).toBe(true);
      expect(junkJmin! >= 1 && junkJmin! <= 200).toBe(true);
      expect(junkJmax! > junkJmin! && junkJmax! <= 201).toBe(true);
    }
  });
});

describe('the junk fields of the settings screen', () => {
  const field = (name: string) => screen.getByTestId(name) as HTMLInputElement;
  const type = (name: string, value: string) => fireEvent.change(field(name), { target: { value } });

  it('store what is typed clamped into the bounds, and an emptied field as null', () => {
    const page = renderSettings({ settings: { junkEnabled: true, junkJc: 3, junkJmin: 1, junkJmax: 3, junkJd: 5 } });
    type('junkJc', '0');
    type('junkJmax', '5000');
    type('junkJd', '');
    expect(field('junkJc').value).toBe('1');
    expect(field('junkJmax').value).toBe('1280');
    expect(field('junkJd').value).toBe('');
    expect(page.stored()).toMatchObject({ junkJc: 1, junkJmin: 1, junkJmax: 1280, junkJd: null });
  });

  it('read Persian and Arabic-Indic digits as the digits they are and show them as stored', () => {
    const page = renderSettings({ settings: { junkEnabled: true, junkJc: 3, junkJmin: 1, junkJmax: 3, junkJd: 5 }, locale: 'fa' });
    type('junkJc', '۵');
    type('junkJmax', '۱۲۰');
    type('junkJd', '٤٢');
    expect([field('junkJc').value, field('junkJmax').value, field('junkJd').value]).toEqual(['5', '120', '42']);
    expect(page.stored()).toMatchObject({ junkJc: 5, junkJmax: 120, junkJd: 42 });
  });

  it('say when Jmax is not above Jmin, and keep both values', () => {
    const page = renderSettings({ settings: { junkEnabled: true, junkJmin: 1, junkJmax: 3 } });
    expect(screen.queryByTestId('junk-order-error')).toBeNull();
    type('junkJmin', '10');
    type('junkJmax', '10');
    expect(screen.getByTestId('junk-order-error').textContent).toBe('Maximum size must be greater than minimum size.');
    expect(page.stored()).toMatchObject({ junkJmin: 10, junkJmax: 10 });
    type('junkJmin', '');
    expect(screen.queryByTestId('junk-order-error')).toBeNull();
  });

  it.each([
    ['3 · 1 · 3', { junkJc: 3, junkJmin: 1, junkJmax: 3 }],
    ['30 · 10 · 30', { junkJc: 30, junkJmin: 10, junkJmax: 30 }],
    ['3 · 50 · 1000', { junkJc: 3, junkJmin: 50, junkJmax: 1000 }],
    ['12 · 8 · 80', { junkJc: 12, junkJmin: 8, junkJmax: 80 }],
  ])('the preset %s sets its three values and keeps Jd', (label, values) => {
    const page = renderSettings({ settings: { junkEnabled: true, junkJc: 7, junkJmin: 7, junkJmax: 7, junkJd: 42 } });
    fireEvent.click(screen.getAllByTestId('junk-preset').find((button) => button.textContent === label)!);
    expect(page.stored()).toMatchObject({ ...values, junkJd: 42 });
  });

  it('shows the presets in their order, Persian digits in Persian', () => {
    renderSettings({ settings: { junkEnabled: true }, locale: 'fa' });
    expect(screen.getAllByTestId('junk-preset').map((button) => button.textContent)).toEqual([
      '۳ · ۱ · ۳',
      '۳۰ · ۱۰ · ۳۰',
      '۳ · ۵۰ · ۱۰۰۰',
      '۱۲ · ۸ · ۸۰',
    ]);
  });

  it('randomize keeps Jd and leaves the values in order', () => {
    const page = renderSettings({ settings: { junkEnabled: true, junkJd: null } });
    fireEvent.click(screen.getByTestId('junk-randomize'));
    const { junkJmin, junkJmax, junkJd } = page.stored();
    expect(junkJmax!).toBeGreaterThan(junkJmin!);
    expect(junkJd).toBeNull();
    expect(screen.queryByTestId('junk-order-error')).toBeNull();
  });

  it('are shown only while junk packets are on', () => {
    const page = renderSettings({ settings: { junkEnabled: false } });
    const tunnel = screen.getByTestId('settings-tunnel');
    expect(within(tunnel).queryByTestId('junkJc')).toBeNull();
    expect(within(tunnel).queryByTestId('junk-randomize')).toBeNull();
    fireEvent.click(screen.getByTestId('junk-enabled'));
    expect(within(tunnel).getAllByRole('spinbutton')).toHaveLength(4);
    expect(page.stored().junkEnabled).toBe(true);
  });
});
