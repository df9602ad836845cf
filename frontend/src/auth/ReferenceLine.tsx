import { Identifier } from '../components/ui';
import { useI18n } from '../i18n';

const placeholder = '{detail}';

/**
 * The last failed request (path, status, code, request id) for support. The
 * label follows the page's direction; the request line is isolated and left
 * to right, so in Persian its path and request id never trade places with the
 * label or with each other. A narrow window wraps the line between its parts,
 * never inside a path or a request id, which a reader copies whole.
 */
export function ReferenceLine({ detail }: { detail: string }) {
  const { t } = useI18n();
  // Filled with its own placeholder, the label can be split where the reference goes.
  const [before, after = ''] = t('login.diagnostic', { detail: placeholder }).split(placeholder);
  const parts = detail.split(' ');
  return (
    <p data-testid="login-diagnostic" className="select-text text-center text-xs text-muted-foreground">
      {before}
      <bdi dir="ltr" className="[unicode-bidi:isolate]">
        {parts.map((part, index) => (
          // The parts of one line keep their places while it is shown.
          <span key={index}>
            {index > 0 && ' '}
            <Identifier data-testid="reference-part">{part}</Identifier>
          </span>
        ))}
      </bdi>
      {after}
    </p>
  );
}
