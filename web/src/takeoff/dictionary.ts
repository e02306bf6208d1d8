// English for the texts of the take-off workspace's document, saving and keys.
export const TAKEOFF_DICTIONARY: Readonly<Record<string, string>> = {
  "أُنشئ من حصر سابق للمخطط «{f}».": "Created from an earlier takeoff of the drawing “{f}”.",
};
