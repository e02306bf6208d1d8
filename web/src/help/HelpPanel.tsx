// The help panel: a side sheet with the assistant, the frequent questions, the tool demos, the
// contact form and, while the service offers them, the user's tickets.
import { useEffect, useState, useSyncExternalStore } from "react";
import { translate } from "../i18n";
import { useAccount } from "../account/AccountProvider";
import { ContactLine } from "../account/ContactLine";
import { ToolsGuide } from "../shell/tips/ToolsGuide";
import { Modal } from "../shell/widgets";
import { AssistantTab } from "./Assistant";
import { ContactForm } from "./ContactForm";
import { questionsFor } from "./faq";
import type { Tab } from "./panel";
import { WHATSNEW_EVENT } from "../update/whatsnew";
import { TicketsTab } from "./TicketsTab";
import { tickets } from "./tickets";
import "./help.css";

export interface HelpPanelProps {
  screen: string;
  onClose: () => void;
  tab?: Tab;
  onTour?: () => void;
  tool?: string;
}

export function HelpPanel({ screen, onClose, tab: first = "assistant", onTour, tool }: HelpPanelProps) {
  const { account, info } = useAccount();
  const store = useSyncExternalStore(tickets.subscribe, tickets.get, tickets.get);
  const [tab, setTab] = useState<Tab>(first);
  // Opened again on another tab (F1 while it is open) shows that tab.
  useEffect(() => setTab(first), [first, tool]);
  const ctx = { screen, appVersion: info?.version ?? "" };
  const tabs: Array<[Tab, string]> = [
    ["assistant", translate("المساعد")],
    ["guide", translate("أسئلة شائعة")],
    ["tools", translate("الأدوات")],
    ["feedback", translate("راسلنا")],
  ];
  if (store.available === true) tabs.push(["tickets", translate("رسائلي")]);
  const shown = tab === "tickets" && store.available !== true ? "assistant" : tab;

  return (
    <Modal side title={translate("المساعدة والدعم")} onClose={onClose} className="help-panel">
      <div className="help-tabs" role="tablist">
        {tabs.map(([key, name]) => (
          <button key={key} type="button" role="tab" aria-selected={shown === key} className={"help-tab" + (shown === key ? " on" : "")}
            onClick={() => setTab(key)}>
            {name}
            {key === "tickets" && store.unread > 0 && <span className="tkt-badge num">{store.unread}</span>}
          </button>
        ))}
      </div>
      {shown === "assistant" && <AssistantTab ctx={ctx} onContact={() => setTab("feedback")} />}
      {shown === "guide" && (
        <Guide screen={screen} onTour={onTour ? () => { onClose(); onTour(); } : undefined}
          onWhatsNew={() => { onClose(); window.dispatchEvent(new Event(WHATSNEW_EVENT)); }} />
      )}
      {shown === "tools" && <ToolsGuide tool={tool} />}
      {shown === "feedback" && <ContactForm ctx={ctx} account={account} />}
      {shown === "tickets" && <TicketsTab />}
    </Modal>
  );
}

function Guide({ screen, onTour, onWhatsNew }: { screen: string; onTour?: () => void; onWhatsNew: () => void }) {
  const { list, opened } = questionsFor(screen);
  return (
    <div className="help-guide">
      <p>{translate("إجابات سريعة عن أكثر ما يُسأل عنه. لم تجد سؤالك؟ اسأل المساعد أو راسلنا.")}</p>
      {onTour && <button type="button" className="btn" onClick={onTour}>{translate("ابدأ الجولة التعريفية")}</button>}
      <button type="button" className="btn" onClick={onWhatsNew}>{translate("ما الجديد في هذا الإصدار")}</button>
      {list.map((q, i) => (
        <details key={q.q} open={opened && i === 0}>
          <summary>{q.q}</summary>
          <p>{q.a}</p>
        </details>
      ))}
      <ContactLine />
    </div>
  );
}
