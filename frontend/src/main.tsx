// The page's entry. A built page document loads it from an inline script once
// the first screen written into the document has been painted. It fetches the
// page and the stored language's texts side by side, then hands the document
// over to the page.
import { loadDictionary } from './i18n/dictionaries';
import { storedLocale } from './i18n/stored-locale';
import './index.css';

performance.mark('halvicor:script-start');

void Promise.all([import('./start-page'), loadDictionary(storedLocale())]).then(([page]) =>
  page.startPage(document.getElementById('root')!),
);
