// A small client bill, as the lines of a CSV file, that the tender tests read: concrete under one heading
// and cables under another.
export const CONCRETE_AND_CABLES: readonly string[] = [
  "م,الوصف,الوحدة,الكمية",
  "1,أعمال الخرسانة,,",
  "1.1,خرسانة مسلحة للقواعد,m3,40",
  "1.2,خرسانة مسلحة للأعمدة,م3,12.5",
  "2,أعمال الكهرباء,,",
  "2.1,توريد وتمديد كابلات كهربائية,م.ط,300",
];

/** The sample bill with a third heading whose one row no trade is recognised in. */
export const withUnplacedRow = (text = "بند غامض", qty = 4): string =>
  [...CONCRETE_AND_CABLES, "3,أعمال متنوعة,,", `3.1,${text},عدد,${qty}`].join("\n");
