import { buildSettings } from '../build-settings.ts';

/** The service's origin, fixed at build time, without a trailing slash. */
export const serviceBaseUrl: string = buildSettings.serviceBaseUrl;

const localDevelopmentService = /^http:\/\/(127\.0\.0\.1|localhost)(:\d+)?(\/|$)/;

/** Only https, or plain http to a service on this computer, may carry a token. */
export function isSafeBaseUrl(base: string): boolean {
  return base.startsWith('https://') || localDevelopmentService.test(base);
}

export function unsafeBaseUrlMessage(base: string): string {
  return `This app is set to an unsafe server address (${base}). It needs https://.`;
}

/** The live feed's address: "https://" becomes "wss://", "http://" becomes "ws://". */
export function liveFeedAddress(base: string): string {
  return `${base.replace(/^http/, 'ws')}/ws/app`;
}

/** The base URL as shown to people, without its scheme. */
export function serverLabel(base: string): string {
  return base.replace(/^https?:\/\//, '');
}
