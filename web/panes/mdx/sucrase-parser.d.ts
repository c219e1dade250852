// The parts of Sucrase's own tokenizer the preview uses to read what a transpiled script requires.
declare module 'sucrase/dist/esm/parser' {
  export function parse(
    input: string,
    isJSXEnabled: boolean,
    isTypeScriptEnabled: boolean,
    isFlowEnabled: boolean,
  ): { tokens: ReadonlyArray<{ type: number; start: number; end: number }> };
}

declare module 'sucrase/dist/esm/parser/tokenizer/types' {
  export const TokenType: { readonly name: number; readonly string: number; readonly parenL: number; readonly parenR: number; readonly dot: number; readonly questionDot: number };
}
