// The help panel takes over the shell's help button and its feedback and help actions.
import { setShellHooks } from "../shell/pages";
import { DEMOS } from "../shell/tips/demos";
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
