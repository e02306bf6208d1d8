// English for the texts of the drawings chosen for the tender's packages.
export const TENDER_DRAWINGS_DICTIONARY: Readonly<Record<string, string>> = {
  "كهرباء": "Electrical",
  "ميكانيكا وتكييف": "Mechanical & HVAC",
  "التيار الخفيف": "Low current",
  "مدني وبنية تحتية": "Civil & infrastructure",
  "غير معروف": "Unknown",
  "مخطط أسقف": "Ceiling plan",
  "مرجّحة": "Likely",
  "تحتاج نظرة": "Needs a look",
};
