// Shows a registered page as the shell does and waits until its code, loaded on first use, is on screen.
import { render, waitFor } from "@testing-library/react";
import { pageFor, type PageProps } from "../pages";

export async function showPage(props: PageProps): Promise<ReturnType<typeof render>> {
  const Page = pageFor(props.route.page);
  if (!Page) throw new Error(`no page "${props.route.page}" is registered`);
  const view = render(<Page {...props} />);
  // A first load transforms the page's modules, which takes a while on a busy machine.
  await waitFor(() => {
    if (!view.container.firstChild) throw new Error(`the page "${props.route.page}" is still loading`);
  }, { timeout: 20_000 });
  return view;
}
