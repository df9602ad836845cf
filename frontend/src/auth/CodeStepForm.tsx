import { useEffect, useId, useRef } from 'react';
import { Button, useCountdown } from '../components/ui';
import { useI18n, type MessageKey } from '../i18n';
import type { ChallengeKind } from './challenge';
import { ErrorLine } from './ErrorLine';
import { OtpInput } from './OtpInput';
import { PasswordField } from './PasswordField';
import { minNewPasswordLength, type LoginFlow, type PendingStep } from './useLoginFlow';

const verifyText: Record<ChallengeKind, MessageKey> = {
  login: 'login.verify',
  register: 'login.registerVerify',
  reset: 'login.resetVerify',
};

/** The one-time-code step of every flow. */
export function CodeStepForm({ flow, pending }: { flow: LoginFlow; pending: PendingStep }) {
  const { t, n } = useI18n();
  const titleId = useId();
  const expiresIn = useCountdown(pending.expiresAt);
  const resendIn = useCountdown(pending.resendAt);
  const { challenge } = pending;
  const { busy } = flow;
  const codeInput = useRef<HTMLInputElement>(null);

  // A disabled input loses the focus; give it back when a request ends, so a new code can be typed at once.
  useEffect(() => {
    if (!busy) codeInput.current?.focus();
  }, [busy]);

  return (
    <form
      className="flex flex-col gap-5"
      onSubmit={(event) => {
        event.preventDefault();
        if (flow.canVerify) void flow.verify();
      }}
    >
      <div className="flex flex-col gap-1 text-center">
        <h1 id={titleId} className="text-2xl font-semibold">
          {t('login.otpTitle')}
        </h1>
        <p className="text-sm text-muted-foreground">
          {t('login.otpSubtitle', { length: n(challenge.otp_length), mobile: pending.mobile })}
        </p>
      </div>

      <OtpInput
        ref={codeInput}
        length={challenge.otp_length}
        value={flow.code}
        onChange={flow.enterCode}
        disabled={busy}
        autoFocus
        aria-labelledby={titleId}
      />

      {challenge.kind === 'reset' && (
        <PasswordField
          label={t('login.newPassword')}
          autoComplete="new-password"
          value={flow.newPassword}
          onChange={flow.setNewPassword}
        >
          <p className="text-xs text-muted-foreground">
            {t('login.newPasswordHint', { length: n(minNewPasswordLength) })}
          </p>
          <p className="text-xs text-muted-foreground">{t('login.resetSignsOutOthers')}</p>
        </PasswordField>
      )}

      <ErrorLine text={flow.error && t(flow.error)} />
      {expiresIn > 0 && (
        <p className="text-center text-xs text-muted-foreground">{t('login.expiresIn', { seconds: n(expiresIn) })}</p>
      )}

      <div className="flex flex-col gap-2">
        <Button type="submit" disabled={!flow.canVerify}>
          {t(verifyText[challenge.kind])}
        </Button>
        <Button variant="outline" disabled={busy || resendIn > 0} onClick={() => void flow.resend()}>
          {resendIn > 0 ? t('login.resendIn', { seconds: n(resendIn) }) : t('login.resend')}
        </Button>
        <Button variant="ghost" size="sm" disabled={busy} onClick={flow.changeNumber}>
          {t('login.changeNumber')}
        </Button>
      </div>

      {challenge.kind === 'login' && challenge.password_set === false && (
        <p className="text-center text-xs text-muted-foreground">{t('login.otpOnly')}</p>
      )}
    </form>
  );
}
