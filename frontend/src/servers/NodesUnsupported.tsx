import { useI18n } from '../i18n';

/** How many of a subscription's servers use a link this program cannot dial. */
export function NodesUnsupported({ count }: { count: number }) {
  const { t, n } = useI18n();
  if (count <= 0) return null;
  return (
    <p data-testid="nodes-unsupported" className="text-xs text-muted-foreground">
      {`${t('home.nodesUnsupported')} (${n(count)})`}
    </p>
  );
}
