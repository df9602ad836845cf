import { renderToStaticMarkup } from 'react-dom/server';
import { I18nProvider } from '../i18n';
import { FirstFrame } from './AppFrame';

/** The first frame as HTML, in the brand's default language; rendered at build time. */
export const firstFrameMarkup = (): string =>
  renderToStaticMarkup(
    <I18nProvider>
      <FirstFrame />
    </I18nProvider>,
  );
