import oklabFunction from '@csstools/postcss-oklab-function';
import autoprefixer from 'autoprefixer';
import tailwindcss from 'tailwindcss';

export default {
  plugins: [
    tailwindcss(),
    // The embedded engine (Chromium 102) has no oklch(): keep only the lowered rgb() values.
    oklabFunction({ preserve: false }),
    autoprefixer(),
  ],
};
