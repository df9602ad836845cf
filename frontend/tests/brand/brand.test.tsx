import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { BrandConfig } from '../../src/brand/brand';
import { BrandLogo } from '../../src/brand/BrandLogo';

describe('BrandConfig', () => {
  it('cannot be changed at run time, at any depth', () => {
    const writable = BrandConfig as unknown as { productName: string; api: { baseUrls: string[] } };
    expect(() => (writable.productName = 'Other')).toThrow(TypeError);
    expect(() => writable.api.baseUrls.push('https://x.example')).toThrow(TypeError);
    expect(BrandConfig.productName).toBe('Halvicor');
  });

  it('names the account service and update hosts over https', () => {
    expect(BrandConfig.api.baseUrls).toHaveLength(3);
    expect(BrandConfig.api.baseUrl).toBe(BrandConfig.api.baseUrls[0]);
    for (const url of BrandConfig.api.baseUrls) expect(url).toMatch(/^https:\/\/[^/]+\/api\/v2\/app$/);
    for (const url of BrandConfig.updater.endpoints) expect(url).toMatch(/^https:\/\/[^/]+\/files\/app\/latest\.json$/);
  });
});

describe('BrandLogo', () => {
  it('shows the logo as decoration', () => {
    const { container } = render(<BrandLogo className="size-8" />);
    const image = container.querySelector('img')!;
    expect(image.getAttribute('src')).toBe('/brand-logo.png');
    expect(image.getAttribute('alt')).toBe('');
    expect(image.getAttribute('aria-hidden')).toBe('true');
    expect(image.getAttribute('class')).toBe('size-8');
  });

  it('shows the first letter of the short name when the image fails to load', () => {
    const { container } = render(<BrandLogo className="size-4" />);
    fireEvent.error(container.querySelector('img')!);
    const fallback = screen.getByTestId('brand-logo-fallback');
    expect(fallback.textContent).toBe('P');
    expect(fallback.getAttribute('aria-hidden')).toBe('true');
    expect(fallback.getAttribute('class')).toBe('size-4');
    expect(container.querySelector('img')).toBeNull();
  });
});
