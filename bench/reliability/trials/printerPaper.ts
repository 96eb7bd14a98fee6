// What came out of the fake printer, read from its transcript as a person reads the paper.

const notOnPaper = /^\[(STATUS|INIT|CODEPAGE|DRAWER|INCOMPLETE)/
const duplicateHeading = /^<[^>]*> DUPLICATE$/

export interface Paper {
  /** Receipts that reached the cut. */
  whole: number
  /** Of those, the ones headed "DUPLICATE". */
  marked: number
  /** Something printed after the last cut (a receipt torn off half way). */
  torn: boolean
  /** A drawer pulse reached the printer. */
  drawer: boolean
}

export function readPaper(transcript: readonly string[]): Paper {
  const paper: Paper = { whole: 0, marked: 0, torn: false, drawer: false }
  let printed: string[] = []
  for (const line of transcript) {
    if (line.startsWith('[DRAWER')) paper.drawer = true
    if (notOnPaper.test(line)) continue
    if (line.startsWith('[CUT')) {
      paper.whole++
      if (printed.some((each) => duplicateHeading.test(each))) paper.marked++
      printed = []
    } else {
      printed.push(line)
    }
  }
  paper.torn = printed.length > 0
  return paper
}

/** Whole receipts beyond the first that carry no "DUPLICATE": a receipt printed twice silently. */
export const silentRepeats = (paper: Paper) => Math.max(0, paper.whole - paper.marked - 1)
