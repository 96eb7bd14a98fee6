// Types of results.mjs, for the TypeScript benchmark drivers that share it.

export declare const median: (values: readonly number[]) => number
export declare const percentile: (values: readonly number[], share: number) => number
export declare function writeSection(
  resultsFile: string,
  heading: string,
  text: string,
): Promise<void>
