// Where the answers of the analysis jobs become the page's own shapes. The analysis result model
// (manifest parsing, provider merge, BOQ rows, take-off stages) replaces these three functions;
// until then the methods hand the service's answer over as it came.

// Each may answer a promise of the shape (the model is loaded on first use).
export interface AnalysisResults {
  // The final answer of an analysis (start answer that already holds a result, or the finished job).
  result(answer: unknown): unknown;
  takeoffStatus(answer: unknown): unknown;
  boqRead(answer: unknown): unknown;
}

export const analysisResults: AnalysisResults = {
  result: (answer) => answer,
  takeoffStatus: (answer) => answer,
  boqRead: (answer) => answer,
};
