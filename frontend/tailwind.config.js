/** @type {import('tailwindcss').Config} */

const token = (name) => `var(--${name})`;
const radius = (factor) => `calc(var(--radius) * ${factor})`;

export default {
  content: ['./index.html', './src/**/*.{ts,tsx}'],
  darkMode: 'class',
  theme: {
    extend: {
      colors: {
        background: token('background'),
        foreground: token('foreground'),
        card: { DEFAULT: token('card'), foreground: token('card-foreground') },
        popover: { DEFAULT: token('popover'), foreground: token('popover-foreground') },
        'brand-accent': { DEFAULT: token('brand-accent'), foreground: token('brand-accent-foreground') },
        primary: { DEFAULT: token('primary'), foreground: token('primary-foreground') },
        secondary: { DEFAULT: token('secondary'), foreground: token('secondary-foreground') },
        muted: { DEFAULT: token('muted'), foreground: token('muted-foreground') },
        accent: { DEFAULT: token('accent'), foreground: token('accent-foreground') },
        destructive: token('destructive'),
        border: token('border'),
        input: token('input'),
        ring: token('ring'),
        sidebar: {
          DEFAULT: token('sidebar'),
          foreground: token('sidebar-foreground'),
          primary: token('sidebar-primary'),
          'primary-foreground': token('sidebar-primary-foreground'),
          accent: token('sidebar-accent'),
          'accent-foreground': token('sidebar-accent-foreground'),
          border: token('sidebar-border'),
          ring: token('sidebar-ring'),
        },
        chart: {
          1: token('chart-1'),
          2: token('chart-2'),
          3: token('chart-3'),
          4: token('chart-4'),
          5: token('chart-5'),
        },
        // Status colours, light to dark: green for working states, amber for pending ones and warnings.
        green: {
          400: 'oklch(76.5% .177 163.223)',
          500: 'oklch(69.6% .17 162.48)',
          600: 'oklch(59.6% .145 163.225)',
          700: 'oklch(50.8% .118 165.612)',
        },
        amber: {
          400: 'oklch(82.8% .189 84.429)',
          500: 'oklch(76.9% .188 70.08)',
          600: 'oklch(66.6% .179 58.318)',
          700: 'oklch(55.5% .163 48.998)',
        },
      },
      borderRadius: {
        sm: radius(0.6),
        md: radius(0.8),
        lg: radius(1),
        xl: radius(1.4),
        '2xl': radius(1.8),
        '3xl': radius(2.2),
        '4xl': radius(2.6),
      },
      keyframes: {
        'caret-blink': { '0%,70%,100%': { opacity: '1' }, '20%,50%': { opacity: '0' } },
      },
      animation: {
        'caret-blink': 'caret-blink 1.25s ease-out infinite',
      },
    },
  },
  plugins: [],
};
