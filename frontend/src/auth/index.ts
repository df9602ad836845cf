export {
  AuthProvider,
  StartPhaseContext,
  useAuth,
  type Auth,
  type LoginResult,
  type SignInPhase,
  type StartPhase,
} from './AuthProvider';
export type { AuthChallenge, ChallengeKind } from './challenge';
export { LoginScreen } from './LoginScreen';
