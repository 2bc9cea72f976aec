// Lets the type check see the `test` section of vite.config.ts (Vitest adds it to Vite's config type).
/// <reference types="vitest/config" />
