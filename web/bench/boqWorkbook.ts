// A bill of many rows and columns as an XLSX written by ExcelJS, for the bill reading benchmarks.
import ExcelJS from "exceljs";

export const DESCRIPTIONS = [
  "حفر الأساسات في أي نوع من التربة", "خرسانة مسلحة للقواعد والميدات", "بلاط بورسلين للأرضيات مع الوزرات",
  "Plastic emulsion paint to internal walls", "Cable tray for fire alarm system", "كرسي إفرنجي معلق مع الخزان",
  "Suspended ceiling 600x600 in offices", "أعمال البلوك الأسمنتي المفرغ", "Sprinkler pipes in car park", "Widget frames with brackets",
];

export async function bigWorkbook(rows: number, cols: number): Promise<Uint8Array> {
  const wb = new ExcelJS.Workbook();
  const ws = wb.addWorksheet("الكميات");
  const header = ["م", "الوصف", "الوحدة", "الكمية", "سعر الوحدة", "الإجمالي"];
  for (let c = header.length; c < cols; c++) header.push(`عمود ${c + 1}`);
  ws.addRow(header);
  for (let r = 0; r < rows; r++) {
    const row: (string | number)[] = [`${1 + (r % 30)}.${r + 1}`, `${DESCRIPTIONS[r % DESCRIPTIONS.length]} ${r}`, "م2", r % 97 + 0.5, 35.25, (r % 97 + 0.5) * 35.25];
    for (let c = row.length; c < cols; c++) row.push(c % 2 ? r * c : `ن ${c}`);
    ws.addRow(row);
  }
  return new Uint8Array(await wb.xlsx.writeBuffer());
}
