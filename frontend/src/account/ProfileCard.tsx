import { useProfileQuery } from '../api';
import { Spinner } from '../components/ui';
import { useI18n, type MessageKey } from '../i18n';
import { isRecord } from '../util/is-record';
import { textOf, type Profile } from './records';

function Row({ label, value }: { label: MessageKey; value: string }) {
  const { t } = useI18n();
  return (
    <div className="flex items-center justify-between gap-3 text-sm">
      <span className="text-muted-foreground">{t(label)}</span>
      {/* A number or a name reads in its own direction, whatever the page's. */}
      <span dir="auto" className="truncate font-medium">
        {value}
      </span>
    </div>
  );
}

/** Who is signed in: number, name, state, since when, and whether a password is set. */
export function ProfileCard({ enabled }: { enabled: boolean }) {
  const { t, d } = useI18n();
  const query = useProfileQuery(enabled);
  let body;
  if (query.isPending) body = <Spinner className="mx-auto size-6" />;
  else if (query.isError || !isRecord(query.data)) body = <p className="text-sm text-destructive">{t('common.error')}</p>;
  else {
    const profile: Profile = query.data;
    const name = textOf(profile.name);
    const status = textOf(profile.status);
    body = (
      <div className="flex flex-col gap-2">
        <Row label="account.mobile" value={textOf(profile.mobile) ?? ''} />
        {name && <Row label="account.name" value={name} />}
        {status && <Row label="account.status" value={status} />}
        {profile.created_at && (
          <p className="text-xs text-muted-foreground">{t('account.memberSince', { date: d(profile.created_at) })}</p>
        )}
        <p className="text-xs text-muted-foreground">{t(profile.password_set === true ? 'account.passwordSet' : 'account.passwordNotSet')}</p>
      </div>
    );
  }
  return (
    <section data-testid="profile-card" className="rounded-xl border border-border bg-card p-4">
      {body}
    </section>
  );
}
