import { useEffect, useState } from "react";
import { api, errorMessage, type AppInfo } from "./shell/api";

export function App({ onMounted }: { onMounted?: () => void }) {
  const [info, setInfo] = useState<AppInfo | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    onMounted?.();
  }, [onMounted]);

  useEffect(() => {
    let live = true;
    api.info().then(
      (answer) => live && setInfo(answer),
      (failure) => live && setError(errorMessage(failure)),
    );
    return () => {
      live = false;
    };
  }, []);

  return (
    <main className="app">
      <h1>بريسوتان للشركات</h1>
      {info && (
        <p className="version">
          الإصدار <span className="num" data-testid="version">{info.version}</span>
          {api.mock && <span className="badge"> · وضع المعاينة</span>}
        </p>
      )}
      {error && <p className="error" role="alert">{error}</p>}
    </main>
  );
}
