import { useI18n } from '../i18n';

const placeholder = '{detail}';

/**
 * The last failed request (path, status, code, request id) for support. The
 * label follows the page's direction; the request line is isolated and left
 * to right, so in Persian its path and request id never trade places with the
 * label or with each other.
 */
export function ReferenceLine({ detail }: { detail: string }) {
  const { t } = useI18n();
  // Filled with its own placeholder, the label can be split where the reference goes.
  const [before, after = ''] = t('login.diagnostic', { detail: placeholder }).split(placeholder);
  return (
    <p data-testid="login-diagnostic" className="select-text break-all text-center text-xs text-muted-foreground">
      {before}
      <bdi dir="ltr" className="[unicode-bidi:isolate]">
        {detail}
      </bdi>
      {after}
    </p>
  );
}
