const REVOKE_AFTER_MS = 60_000

/**
 * Offers generated text as a file download: a Blob behind a link with the `download` attribute,
 * clicked once. The desktop window saves it to the download folder; a browser does as it is set.
 */
export function downloadText(
  fileName: string,
  text: string,
  mediaType: string,
  page: Document = document,
): void {
  const address = URL.createObjectURL(new Blob([text], { type: mediaType }))
  const link = page.createElement('a')
  link.href = address
  link.download = fileName
  link.style.display = 'none'
  page.body.append(link)
  try {
    link.click()
  } finally {
    link.remove()
    // The download reads the Blob after the click returns; give it time before letting go.
    setTimeout(() => URL.revokeObjectURL(address), REVOKE_AFTER_MS)
  }
}

/** Offers a CSV file and names it in the screen's toast. */
export function offerCsv(fileName: string, text: string, toast: (message: string) => void): void {
  downloadText(fileName, text, 'text/csv')
  toast(`Exported ${fileName}`)
}
