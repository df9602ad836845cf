import { useId, useRef } from 'react';
import { BrandConfig } from '../brand/brand';
import { BrandLogo, Button, Input, Label, Spinner } from '../components/ui';
import { useI18n, type MessageKey } from '../i18n';
import { useFocusAtStart } from '../util/use-focus-at-start';
import { useTypedBeforeStart } from '../util/use-typed-before-start';
import { ErrorLine } from './ErrorLine';
import { PasswordField } from './PasswordField';
import type { LoginFlow, LoginMode } from './useLoginFlow';

const texts: Record<LoginMode, { title: MessageKey; subtitle: MessageKey; submit: MessageKey }> = {
  signIn: { title: 'login.title', subtitle: 'login.subtitle', submit: 'login.submit' },
  register: { title: 'login.registerTitle', subtitle: 'login.registerSubtitle', submit: 'login.registerSubmit' },
  reset: { title: 'login.resetTitle', subtitle: 'login.resetSubtitle', submit: 'login.resetSubmit' },
};

/** The mobile number (and password) form of each mode. */
export function FirstStepForm({ flow }: { flow: LoginFlow }) {
  const { t } = useI18n();
  const mobileId = useId();
  const mobile = useRef<HTMLInputElement>(null);
  useFocusAtStart(mobile);
  useTypedBeforeStart(mobile, flow.mobile, flow.setMobile);
  const { mode, busy } = flow;
  const text = texts[mode];
  const registering = mode === 'register';

  return (
    <form
      className="flex flex-col gap-5"
      onSubmit={(event) => {
        event.preventDefault();
        if (flow.canStart) void flow.start(true);
      }}
    >
      <div className="flex flex-col items-center gap-2">
        <BrandLogo className="size-12" />
        <span className="text-lg font-semibold">{BrandConfig.productName}</span>
      </div>
      <div className="flex flex-col gap-1 text-center">
        <h1 className="text-2xl font-semibold">{t(text.title)}</h1>
        <p className="text-sm text-muted-foreground">{t(text.subtitle)}</p>
      </div>

      <div className="flex flex-col gap-2">
        <Label htmlFor={mobileId}>{t('login.mobile')}</Label>
        <Input
          ref={mobile}
          // focused by the document's own script when the form is its first screen
          data-first-focus=""
          id={mobileId}
          type="tel"
          inputMode="tel"
          autoComplete="tel"
          dir="ltr"
          required
          placeholder={t('login.mobilePlaceholder')}
          value={flow.mobile}
          onChange={(event) => flow.setMobile(event.target.value)}
        />
      </div>

      {mode !== 'reset' && (
        <PasswordField
          label={t(registering ? 'login.passwordOptionalLabel' : 'login.password')}
          autoComplete={registering ? 'new-password' : 'current-password'}
          value={flow.password}
          onChange={flow.setPassword}
        >
          <p className="text-xs text-muted-foreground">
            {t(registering ? 'login.registerPasswordHint' : 'login.passwordOptional')}
          </p>
        </PasswordField>
      )}

      <ErrorLine text={flow.error && t(flow.error)} />

      <div className="flex flex-col gap-2">
        <Button type="submit" disabled={!flow.canStart}>
          {busy && <Spinner />}
          {t(text.submit)}
        </Button>
        {mode === 'signIn' ? (
          <>
            <Button variant="outline" disabled={!flow.canStart} onClick={() => void flow.start(false)}>
              {t('login.withOtp')}
            </Button>
            <div className="flex flex-wrap justify-center gap-1">
              <Button variant="ghost" size="sm" disabled={busy} onClick={() => flow.switchTo('register')}>
                {t('login.createAccount')}
              </Button>
              <Button variant="ghost" size="sm" disabled={busy} onClick={() => flow.switchTo('reset')}>
                {t('login.forgotPassword')}
              </Button>
            </div>
          </>
        ) : (
          <Button variant="ghost" size="sm" disabled={busy} onClick={() => flow.switchTo('signIn')}>
            {t('login.haveAccount')}
          </Button>
        )}
      </div>
    </form>
  );
}
