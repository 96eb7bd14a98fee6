// Adds up the test cases of JUnit XML reports and prints one closing line.
import { readFileSync } from 'node:fs'

let passed = 0
let failed = 0
let skipped = 0
for (const file of process.argv.slice(2)) {
  let xml
  try {
    xml = readFileSync(file, 'utf8')
  } catch {
    continue
  }
  for (const [, body] of xml.matchAll(/<testcase\b[^>]*?(?:\/>|>([\s\S]*?)<\/testcase>)/g)) {
    if (body && /<(failure|error)\b/.test(body)) failed++
    else if (body && /<skipped\b/.test(body)) skipped++
    else passed++
  }
}
console.log(`tests: ${passed} passed, ${failed} failed, ${skipped} skipped`)
