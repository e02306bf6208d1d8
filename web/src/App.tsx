// The application root: the shell with its dialog host, saved notice and tooltip layer.
import { Component, Suspense, lazy, useEffect, type ReactNode } from "react";
import { translate } from "./i18n";
import { loadCompany } from "./shell/company";
import { DialogHost } from "./shell/DialogHost";
import type { ShellProjects } from "./shell/projects";
import { SavedNotice } from "./shell/SavedNotice";
import { TooltipLayer } from "./shell/tips/TooltipLayer";
import { AccountProvider } from "./account/AccountProvider";

class MountGuard extends Component<{ children: ReactNode }, { error: unknown }> {
  state = { error: null as unknown };
  static getDerivedStateFromError(error: unknown) {
    return { error };
  }
  render() {
    if (this.state.error === null) return this.props.children;
    const text = this.state.error instanceof Error ? this.state.error.message : String(this.state.error);
    return (
      <div className="mount-error" role="alert">
        <h2>{translate("تعذّر عرض الواجهة")}</h2>
        <pre>{text}</pre>
      </div>
    );
  }
}

// The signed-in workspace, loaded once the first screen is up: the sign-in check does not show it.
const loadWorkspace = () => import("./Workspace");
const Workspace = lazy(() => loadWorkspace().then((m) => ({ default: m.Workspace })));

export function App({ onMounted, load = loadCompany }: { onMounted?: () => void; load?: () => Promise<ShellProjects> }) {
  useEffect(() => void loadWorkspace(), []);
  return (
    <MountGuard>
      <AccountProvider onShown={onMounted}>
        <Suspense fallback={null}>
          <Workspace onMounted={onMounted} load={load} />
        </Suspense>
      </AccountProvider>
      <DialogHost />
      <SavedNotice />
      <TooltipLayer />
    </MountGuard>
  );
}
