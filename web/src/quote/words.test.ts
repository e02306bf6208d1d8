import { describe, expect, it } from "vitest";
import { amountWordsAr, amountWordsEn, arabicNumberWords, englishNumberWords } from "./words";
import { displayedNumber, quoteNumber } from "./number";

describe("amounts in words", () => {
  it.each([
    [0, "صفر"],
    [12, "اثنا عشر"],
    [34, "أربعة وثلاثون"],
    [200, "مئتان"],
    [600, "ستمئة"],
    [2000, "ألفان"],
    [3000, "ثلاثة آلاف"],
    [11000, "أحد عشر ألف"],
    [103000, "مئة وثلاثة آلاف"],
    [2_000_000, "مليونان"],
    [5_000_000_000, "خمسة مليارات"],
    [1_001_018, "مليون وألف وثمانية عشر"],
  ])("Arabic words of %d", (n, words) => expect(arabicNumberWords(n)).toBe(words));

  it.each([
    [0, "Zero"],
    [19, "Nineteen"],
    [21, "Twenty-One"],
    [118, "One Hundred Eighteen"],
    [2_000_340, "Two Million Three Hundred Forty"],
  ])("English words of %d", (n, words) => expect(englishNumberWords(n)).toBe(words));

  it("writes the amount with the currency's unit names", () => {
    expect(amountWordsAr(1234.56, "ر.س")).toBe("فقط ألف ومئتان وأربعة وثلاثون ريال وستة وخمسون هللة لا غير");
    expect(amountWordsAr(2000, "SAR")).toBe("فقط ألفان ريال لا غير");
    expect(amountWordsEn(1234.56, "ريال سعودي")).toBe("Only One Thousand Two Hundred Thirty-Four Riyals and Fifty-Six Halalas");
    expect(amountWordsAr(5.5, "TND")).toBe("فقط خمسة دينار وخمسون مليم لا غير");
    expect(amountWordsEn(0.99, "EUR")).toBe("Only Zero Euros and Ninety-Nine Cents");
    // An unknown currency names itself and writes the fraction as hundredths.
    expect(amountWordsAr(10.5, "BTC")).toBe("فقط عشرة BTC و50/100 لا غير");
    expect(amountWordsEn(10.5, "BTC")).toBe("Only Ten BTC and 50/100");
  });
});

describe("quote numbers", () => {
  it("pads the counter and adds the revision", () => {
    expect(quoteNumber("Q-", new Date(2026, 3, 2), 7)).toBe("Q-2026-007");
    expect(quoteNumber("ع-", new Date(2026, 3, 2), 1234)).toBe("ع-2026-1234");
    expect(quoteNumber(undefined, new Date(2027, 0, 1), undefined)).toBe("Q-2027-001");
    expect(displayedNumber({ quoteNo: "Q-2026-007", quoteRev: 0 })).toBe("Q-2026-007");
    expect(displayedNumber({ quoteNo: "Q-2026-007", quoteRev: 2 })).toBe("Q-2026-007-R2");
    expect(displayedNumber({})).toBe("");
  });
});
