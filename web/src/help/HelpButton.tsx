// The help button of the top bar: shows the unread ticket count and opens the help panel, on
// "My messages" while there are unread replies.
import { lazy, Suspense, useCallback, useEffect, useSyncExternalStore } from "react";
import { useAccount } from "../account/AccountProvider";
import { profileKeyOf } from "../account/model";
import { translate } from "../i18n";
import { conversation } from "./assistant";
import { panel } from "./panel";
import { tickets } from "./tickets";

// The panel is loaded when first opened.
const HelpPanel = lazy(() => import("./HelpPanel").then((m) => ({ default: m.HelpPanel })));

// The tickets and the conversation belong to one account: a different one starts from nothing.
let owner: string | null = null;

function claim(key: string): void {
  if (owner === key) return;
  if (owner !== null) {
    tickets.reset();
    conversation.reset();
  }
  owner = key;
}

export function HelpButton({ screen }: { screen: string }) {
  const key = profileKeyOf(useAccount().account);
  const subscribe = useCallback((l: () => void) => {
    claim(key);
    return tickets.subscribe(l, true);
  }, [key]);
  const store = useSyncExternalStore(subscribe, tickets.get, tickets.get);
  const state = useSyncExternalStore(panel.subscribe, panel.get, panel.get);
  useEffect(() => { panel.setScreen(screen); }, [screen]);
  const unread = store.available === true && store.unread > 0 ? store.unread : 0;
  return (
    <>
      <button type="button" className="btn" onClick={() => panel.open(unread > 0 ? "tickets" : "assistant")}>
        {translate("المساعدة")}
        {unread > 0 && <span className="tkt-badge num">{unread}</span>}
      </button>
      {state.open && (
        <Suspense fallback={null}>
          <HelpPanel screen={screen} tab={state.tab} tool={state.tool} onClose={() => panel.close()} />
        </Suspense>
      )}
    </>
  );
}
