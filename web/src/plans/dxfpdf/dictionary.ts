// English for the texts of the DXF-to-PDF renderer.
export const DXFPDF_DICTIONARY: Readonly<Record<string, string>> = {
  "الملف لا يحوي رسمًا يمكن عرضه.": "The file holds no drawing that can be shown.",
};
