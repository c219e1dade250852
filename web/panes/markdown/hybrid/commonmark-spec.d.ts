// The examples of the CommonMark specification, used by the round-trip test.
declare module 'commonmark-spec' {
  export const tests: { markdown: string; html: string; section: string; number: number }[];
  export const text: string;
}
