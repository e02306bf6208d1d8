// The help button of the top bar: shows the unread ticket count and opens the help panel, on
// "My messages" while there are unread replies.
import { useEffect, useSyncExternalStore } from "react";
import { translate } from "../i18n";
import { HelpPanel } from "./HelpPanel";
import { panel } from "./panel";
import { tickets } from "./tickets";

export function HelpButton({ screen }: { screen: string }) {
  const store = useSyncExternalStore((l) => tickets.subscribe(l, true), tickets.get, tickets.get);
  const state = useSyncExternalStore(panel.subscribe, panel.get, panel.get);
  useEffect(() => { panel.setScreen(screen); }, [screen]);
  const unread = store.available === true && store.unread > 0 ? store.unread : 0;
  return (
    <>
      <button type="button" className="btn" onClick={() => panel.open(unread > 0 ? "tickets" : "assistant")}>
        {translate("المساعدة")}
        {unread > 0 && <span className="tkt-badge num">{unread}</span>}
      </button>
      {state.open && <HelpPanel screen={screen} tab={state.tab} tool={state.tool} onClose={() => panel.close()} />}
    </>
  );
}
