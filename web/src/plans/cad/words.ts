// Word families that decide how names of layers, blocks and texts are read.

export const DOOR_NAME = /door|باب|أبواب|ابواب|(^|[-_ ])d[-_ ]?\d|^dr[-_ ]?\d/i;
export const WINDOW_NAME = /window|glaz|شباك|نافذ|نوافذ|(^|[-_ ])w(in)?[-_ ]?\d/i;
export const STRUCT_LAYER = /^(s|st|str|stru|struct|c|f|fdn|found)[-_ ]|foot|column|beam|slab|tank|عمود|أعمدة|اعمدة|كمر|جسور|قواعد|قاعدة|بلاط|انشائ|إنشائ|خرسان/i;
export const TITLE_TALK = /\b(schedule|legend|notes?|section|elevation|plan|scale|sheet|title|project|client|owner|consultant|contractor|engineer|date|revision|checked|drawn|approved|north)\b|جدول|مفتاح|ملاحظات|قطاع|مقطع|واجهة|مسقط|مقياس|لوحة|عنوان|مشروع|المالك|استشاري|مقاول|مهندس|تاريخ|مراجعة|اعتماد|الشمال/i;
export const CODED_LABEL = /^[A-Z0-9.&/]{1,8}\s*[-:=]\s*\S/;
export const WHOLE_TAG = /^([DW])[-_ ]?(\d{1,3})$/i;
export const AREA_TEXT = /^(area|مساحة|المساحة)?\s*[:=]?\s*\d+(?:[.,]\d+)?\s*(m2|m²|sqm|sq\.?\s*m|متر|م²|م2)/i;
export const GENERIC_ROOM_WORD = /^(area|room|space|zone|hall|open|void|مساحة|غرفة|فراغ)$/i;
export const ENDS_IN_NUMBER = /(\d{2,}|\d+[.,]\d+)$/;
export const AREA_LAYER = /area|room|space|(^|[-_ ])rm[-_ ]|غرف|مساح|فراغ/i;
export const PURE_NUMBER = /^[-+]?\d+(?:[.,]\d+)?$/;
