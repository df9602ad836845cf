/** The program's version, as the back end and the update manifests know it. */
export const appVersion = '1.2.6';
