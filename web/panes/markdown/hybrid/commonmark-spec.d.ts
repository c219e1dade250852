// The CommonMark test corpus (the commonmark-spec package): its examples feed the round-trip test.
declare module 'commonmark-spec' {
  export const tests: { markdown: string; html: string; section: string; number: number }[];
  export const text: string;
}
