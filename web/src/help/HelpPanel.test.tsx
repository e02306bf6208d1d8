// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AccountContextProvider } from "../account/AccountProvider";
import { questions, questionsFor } from "./faq";
import { HelpPanel } from "./HelpPanel";
import { TicketsTab } from "./TicketsTab";
import { createTicketStore, tickets } from "./tickets";

afterEach(cleanup);

const TICKETS = {
  tickets: [
    { id: "BRS-1", type: "help", status: "closed", unread: false, message: "<img src=x onerror=alert(1)>", created_at: "2026-01-02T10:00:00Z",
      replies: [{ by: "support", at: "2026-01-02T12:00:00Z", text: "تم" }] },
    { id: "BRS-2", type: "weird", status: "pending_x", unread: true, message: "سؤالي", updated_at: "2026-01-03T10:00:00Z", replies: [] },
  ],
};

function storeWith(answer: unknown) {
  return createTicketStore({ tickets: vi.fn(async () => answer), ticketRead: vi.fn(async () => undefined), ticketReply: vi.fn(async () => undefined) });
}

describe("tickets tab", () => {
  it("rows show raw unknown labels and the status classes; service text stays text", async () => {
    render(<TicketsTab store={storeWith(TICKETS)} />);
    await waitFor(() => expect(document.querySelectorAll(".tkt-row")).toHaveLength(2));
    const rows = document.querySelectorAll(".tkt-row");
    expect(rows[1].className).toBe("tkt-row unread");
    expect(rows[1].querySelector(".badge.status.tkt-pending_x")!.textContent).toBe("pending_x");
    expect(rows[1].textContent).toContain("weird");
    expect(rows[0].querySelector("img")).toBeNull();
  });

  it("a closed ticket shows no reply area; an open one needs two characters", async () => {
    render(<TicketsTab store={storeWith(TICKETS)} />);
    fireEvent.click(await screen.findByText("<img src=x onerror=alert(1)>"));
    expect(screen.getByText("تم")).toBeTruthy();
    expect(screen.queryByRole("textbox")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "رجوع" }));
    fireEvent.click(await screen.findByText("سؤالي"));
    const send = screen.getByRole("button", { name: "أرسل الرد" }) as HTMLButtonElement;
    fireEvent.change(screen.getByRole("textbox"), { target: { value: " x " } });
    expect(send.disabled).toBe(true);
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "xy" } });
    expect(send.disabled).toBe(false);
    expect(screen.getByText(/لم يرد فريق الدعم بعد/)).toBeTruthy();
  });
});

describe("frequent questions", () => {
  it.each([
    ["project:price", 2],
    ["analyze", 3],
    ["project:quote", 6],
    ["settings", 7],
  ])("%s puts entry %i first, opened", (key, at) => {
    const { list, opened } = questionsFor(key);
    expect(opened).toBe(true);
    expect(list[0]).toEqual(questions()[at]);
    expect(list).toHaveLength(questions().length);
  });

  it("another screen keeps the order with nothing opened", () => {
    expect(questionsFor("dashboard")).toEqual({ list: questions(), opened: false });
  });
});

describe("help panel", () => {
  const ctx = { account: null, offline: false, info: null, refresh: async () => null, logout: async () => undefined };

  it("offers the tabs in order, My messages only while tickets are available", async () => {
    const onClose = vi.fn();
    render(<AccountContextProvider value={ctx}><HelpPanel screen="project:price" onClose={onClose} tab="guide" /></AccountContextProvider>);
    const names = () => screen.getAllByRole("tab").map((t) => t.textContent);
    expect(names()).toEqual(["المساعد", "أسئلة شائعة", "الأدوات", "راسلنا"]);
    expect(screen.getByRole("tab", { name: "أسئلة شائعة" }).className).toContain("on");
    expect(document.querySelector("details[open] summary")!.textContent).toBe("ما الفرق بين التكلفة المباشرة وسعر البيع؟");
    expect(screen.getByRole("dialog", { name: "المساعدة والدعم" })).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalled();
    expect(tickets.get().available).toBeNull();
  });
});
