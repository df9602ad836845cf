import { useI18n, type MessageKey } from '../i18n';

/** A form's one error line; nothing without an error. */
export function ErrorText({ error }: { error: MessageKey | null }) {
  const { t } = useI18n();
  if (!error) return null;
  return (
    <p data-testid="form-error" role="alert" className="text-sm text-destructive">
      {t(error)}
    </p>
  );
}
