import { CodeStepForm } from './CodeStepForm';
import { FirstStepForm } from './FirstStepForm';
import { ReferenceLine } from './ReferenceLine';
import { useLoginFlow } from './useLoginFlow';

/** The one screen of a signed-out customer: sign in, create an account or reset a password. */
export function LoginScreen() {
  const flow = useLoginFlow();
  return (
    <div className="flex h-full w-full items-center justify-center overflow-y-auto p-6">
      <div className="flex w-full max-w-sm flex-col gap-6">
        {flow.pending ? <CodeStepForm flow={flow} pending={flow.pending} /> : <FirstStepForm flow={flow} />}
        {flow.diagnostic !== null && <ReferenceLine detail={flow.diagnostic} />}
      </div>
    </div>
  );
}
