// Raw analysis traffic kept for the diagnostics views, until the page reloads.

let lastAnswer: unknown = null;
let lastBody: unknown = null;

export function lastAnalyzeResponse(): unknown {
  return lastAnswer;
}

export function lastSentBody(): unknown {
  return lastBody;
}

export function keepAnalyzeResponse(answer: unknown): void {
  lastAnswer = answer;
}

export function keepSentBody(body: unknown): void {
  lastBody = body;
}
