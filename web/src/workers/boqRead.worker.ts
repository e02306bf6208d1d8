// Reads client spreadsheets off the page's thread and answers plain rows.
import { handleBoqRead, type BoqReadRequest } from './boqRead';

const scope = self as unknown as {
  onmessage: ((e: MessageEvent<BoqReadRequest>) => void) | null;
  postMessage(m: unknown): void;
};

scope.onmessage = (e) => {
  void handleBoqRead(e.data).then((answer) => scope.postMessage(answer));
};
