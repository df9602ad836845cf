import { CountryFlag } from '../components/CountryFlag';
import { useI18n } from '../i18n';
import type { Service } from '../routes';
import { toneClass } from './tones';
import { useRenderAt } from './useRenderAt';
import { cooldownEnd, type TransferServer, type TransferTargets } from './transfer-targets';
import { TransferServerButton } from './TransferServerButton';

export interface TransferListProps {
  service: Service;
  targets: TransferTargets;
  error: string | null;
  onChoose(server: TransferServer): void;
}

/** The list face: changes used, a cooldown in force, then the servers by country. */
export function TransferList({ service, targets, error, onChoose }: TransferListProps) {
  const { t, n, d } = useI18n();
  const cooldown = cooldownEnd(targets);
  useRenderAt(cooldown);
  const max = targets.max_changes_per_month;
  return (
    <div data-testid="transfer-list" className="flex flex-col gap-3">
      {max !== null && (
        <p className="text-sm text-muted-foreground">
          {t('transfer.changesUsed', { used: n(targets.monthly_change_count), max: n(max) })}
        </p>
      )}
      {cooldown !== null && (
        <p data-testid="transfer-cooldown" className={`text-sm ${toneClass.amber}`}>
          {t('transfer.cooldown', { when: d(cooldown, { dateStyle: 'short', timeStyle: 'short' }) })}
        </p>
      )}
      {error && (
        <p data-testid="transfer-error" className="text-sm text-destructive">
          {error}
        </p>
      )}
      {targets.countries.length === 0 ? (
        <p className="text-sm text-muted-foreground">{t('transfer.noTargets')}</p>
      ) : (
        <div className="flex max-h-[55vh] flex-col gap-4 overflow-y-auto">
          {targets.countries.map((country) => (
            <section key={country.country_code + country.country_name} className="flex flex-col gap-2">
              <h3 className="flex items-center gap-2 text-sm font-semibold">
                <CountryFlag code={country.country_code} />
                {country.country_name}
              </h3>
              {country.servers.map((server) => {
                const current = server.id === service.location?.id;
                return (
                  <TransferServerButton
                    key={server.id}
                    server={server}
                    current={current}
                    disabled={!server.selectable || current || cooldown !== null}
                    onChoose={onChoose}
                  />
                );
              })}
            </section>
          ))}
        </div>
      )}
    </div>
  );
}
