export { AuthProvider, useAuth, type Auth, type LoginResult, type SignInPhase } from './AuthProvider';
export type { AuthChallenge, ChallengeKind } from './challenge';
export { LoginScreen } from './LoginScreen';
