/** Every user token the service issues starts with this; the token field shows it as a hint. */
export const userTokenPrefix = 'fwu_';
