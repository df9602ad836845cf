import { Button, PageHeader, Spinner } from '../components/ui';
import { useI18n } from '../i18n';
import { usePing } from '../probing';
import { scanTargets } from './scan-targets';
import { ServiceSection } from './ServiceSection';
import { useServerTree } from './useServerTree';

/** The view "servers": every route of every service, with its measurements. */
export function ServersScreen() {
  const { t } = useI18n();
  const ping = usePing();
  const { loading, branches } = useServerTree();
  const targets = branches.flatMap(({ service, connections }) => scanTargets(service, connections));

  let content;
  if (loading) content = <Spinner className="mx-auto size-8" />;
  else if (branches.length === 0) {
    content = (
      <div data-testid="no-service" className="rounded-xl border border-border bg-card p-6 text-center">
        <p className="font-semibold">{t('home.noService')}</p>
      </div>
    );
  } else {
    content = (
      <>
        <div className="flex flex-wrap items-center justify-between gap-3">
          <p className="text-sm text-muted-foreground">{t('servers.pingCaveat')}</p>
          <Button
            data-testid="test-all"
            disabled={ping.scanning || targets.length === 0}
            // A refused probe leaves the earlier results; the rows show what is known.
            onClick={() => void ping.scan(targets).catch(() => {})}
          >
            {ping.scanning && <Spinner />}
            {t(ping.scanning ? 'servers.testing' : 'servers.testAll')}
          </Button>
        </div>
        {branches.map((branch) => (
          <ServiceSection key={branch.service.id} branch={branch} results={ping.results} />
        ))}
      </>
    );
  }

  return (
    <div data-testid="servers-screen" className="mx-auto flex w-full max-w-3xl flex-col gap-6 p-6">
      <PageHeader className="mb-0" title={t('servers.title')} subtitle={t('servers.subtitle')} />
      {content}
    </div>
  );
}
