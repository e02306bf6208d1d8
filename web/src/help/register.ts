// The help panel takes over the shell's help button and its feedback and help actions.
import { setShellHooks } from "../shell/pages";
// The panel's styles are the page's from the start; its code is loaded when it first opens.
import "./help.css";
import { DEMOS } from "../shell/tips/demos";
import { HELP_EVENT } from "../shell/tips/TooltipLayer";
import { HelpButton } from "./HelpButton";
import { panel } from "./panel";
import { tickets } from "./tickets";

setShellHooks({
  HelpButton,
  feedback: () => panel.open("feedback"),
  help: (topic) => {
    if (topic && DEMOS.some((d) => d.id === topic)) panel.open("tools", topic);
    else panel.open("assistant");
  },
  unreadReplies: () => (tickets.get().available === true ? tickets.get().unread : 0),
});

// F1: the tools guide at the tool in use, or the general questions.
window.addEventListener(HELP_EVENT, (e) => {
  const detail = (e as CustomEvent<{ tab?: string; tool?: string }>).detail ?? {};
  if (detail.tab === "tools") panel.open("tools", detail.tool);
  else panel.open("guide");
});
