// Build settings shared with the host; injected by the build from build-settings.json.
declare const __QUILLON_SETTINGS__: {
  readonly productName: string;
  /** The product's name as users see it: in the frame, on the sign-in screen and in its messages. */
  readonly displayName: string;
  readonly version: string;
  readonly appId: string;
  readonly serviceBaseUrl: string;
  /** Where customers write to the company, e.g. about refunds. */
  readonly supportAddress: string;
};

export const buildSettings = __QUILLON_SETTINGS__;
