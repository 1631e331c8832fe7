// ESLint over the page's JavaScript (make tidy): the page's modules in the
// browser (the player's worker in a worker), the tests and the benchmark in Node.
import js from '@eslint/js';

const browser = {
  window: 'readonly', document: 'readonly', navigator: 'readonly', performance: 'readonly',
  console: 'readonly', fetch: 'readonly', URL: 'readonly', Blob: 'readonly', ImageData: 'readonly',
  MessageChannel: 'readonly', ResizeObserver: 'readonly', setTimeout: 'readonly',
  clearTimeout: 'readonly', EventTarget: 'readonly', CustomEvent: 'readonly', Worker: 'readonly',
  Option: 'readonly', requestAnimationFrame: 'readonly', HTMLSelectElement: 'readonly',
  HTMLInputElement: 'readonly', TextEncoder: 'readonly', TextDecoder: 'readonly',
  CompressionStream: 'readonly', DecompressionStream: 'readonly',
};
// What the page's workers (page/*_worker.js) have of their own.
const worker = {
  self: 'readonly', postMessage: 'readonly',
};
const node = {
  process: 'readonly', console: 'readonly', Buffer: 'readonly', URL: 'readonly',
  setTimeout: 'readonly', clearTimeout: 'readonly', performance: 'readonly',
  TextEncoder: 'readonly', TextDecoder: 'readonly', Blob: 'readonly', Event: 'readonly', EventTarget: 'readonly',
  CompressionStream: 'readonly', DecompressionStream: 'readonly',
};
// What the tests' code run in the page may name.
const inPage = {
  ...browser, caches: 'readonly', atob: 'readonly', OffscreenCanvas: 'readonly',
  ImageDecoder: 'readonly', createImageBitmap: 'readonly', getComputedStyle: 'readonly',
  innerWidth: 'readonly', innerHeight: 'readonly', Storage: 'readonly', localStorage: 'readonly', DOMException: 'readonly', DataTransfer: 'readonly', File: 'readonly',
  sessionStorage: 'readonly', indexedDB: 'readonly', EventTarget: 'readonly', Event: 'readonly',
  MutationObserver: 'readonly', ServiceWorkerContainer: 'readonly', IDBFactory: 'readonly',
  CacheStorage: 'readonly',
};

export default [
  // The service worker is a template: stamp_site.cmake writes it into the site.
  {ignores: ['node_modules/', 'service-worker.js']},
  js.configs.recommended,
  {
    rules: {
      'no-unused-vars': ['error', {caughtErrors: 'none'}],
      'prefer-const': 'error',
      'no-var': 'error',
      eqeqeq: 'error',
    },
  },
  {files: ['page/**/*.js'], languageOptions: {sourceType: 'module', globals: browser}},
  {files: ['page/*_worker.js'], languageOptions: {sourceType: 'module', globals: {...browser, ...worker}}},
  {files: ['test/**/*.mjs', 'eslint.config.js'], languageOptions: {sourceType: 'module', globals: {...node, ...inPage}}},
];
