// A page loaded on first use, as a chunk of its own, so that the program's start does not wait for it.
// Until its code is in, the shell around it stays as it was and the page's place is left empty.
import { createElement, lazy, Suspense, type ComponentType } from "react";
import type { PageProps } from "./pages";

export function lazyPage(load: () => Promise<ComponentType<PageProps>>): ComponentType<PageProps> {
  const Page = lazy(() => load().then((component) => ({ default: component })));
  return function LazyPage(props: PageProps) {
    return createElement(Suspense, { fallback: null }, createElement(Page, props));
  };
}
