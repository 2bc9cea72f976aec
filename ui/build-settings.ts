// Build settings shared with the host; injected by the build from build-settings.json.
declare const __QUILLON_SETTINGS__: {
  readonly productName: string;
  readonly displayName: string;
  readonly version: string;
  readonly appId: string;
  readonly serviceBaseUrl: string;
};

export const buildSettings = __QUILLON_SETTINGS__;
