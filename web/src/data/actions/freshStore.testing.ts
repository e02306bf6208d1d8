// For the action tests: every test starts on an empty store that prices with the simple test rules.
import { afterEach, beforeEach } from "vitest";
import { setPricingRules } from "../pricingRules";
import { resetForTests } from "../store";
import { simplePricing } from "../testing";

export function freshStoreEachTest() {
  beforeEach(() => {
    resetForTests();
    setPricingRules(simplePricing);
  });
  afterEach(() => {
    resetForTests();
    setPricingRules(null);
  });
}
