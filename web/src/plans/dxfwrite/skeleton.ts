// A minimal AutoCAD 2000 drawing with the fixed handles the writer builds on. "@NAME@" lines are where the writer puts
// its texts; "#LAYERS#", "#STYLES#" and "#RECORDS#" are the table counts it raises. Handles stay below 32 (hex), where
// the writer's counter starts.

export const FIXED = { layerTable: "1", styleTable: "5", recordTable: "9", plotStyle: "13", modelRecord: "17" } as const;

const PLOT_SETTINGS = [
  "100", "AcDbPlotSettings", "1", "", "2", "none_device", "4", "", "6", "", "40", "0", "41", "0", "42", "0", "43", "0",
  "44", "0", "45", "0", "46", "0", "47", "0", "48", "0", "49", "0", "140", "0", "141", "0", "142", "1", "143", "1",
  "70", "688", "72", "1", "73", "0", "74", "5", "7", "", "75", "16", "147", "1", "148", "0", "149", "0",
];

function layout(handle: string, name: string, flag: string, tab: string, record: string): string[] {
  return [
    "0", "LAYOUT", "5", handle, "102", "{ACAD_REACTORS", "330", "D", "102", "}", "330", "D", ...PLOT_SETTINGS,
    "100", "AcDbLayout", "1", name, "70", flag, "71", tab, "10", "0", "20", "0", "11", "420", "21", "297",
    "12", "0", "22", "0", "32", "0", "14", "0", "24", "0", "34", "0", "15", "0", "25", "0", "35", "0",
    "146", "0", "13", "0", "23", "0", "33", "0", "16", "1", "26", "0", "36", "0", "17", "0", "27", "1", "37", "0",
    "76", "0", "330", record,
  ];
}

const table = (name: string, handle: string, count: string) => ["0", "TABLE", "2", name, "5", handle, "330", "0", "100", "AcDbSymbolTable", "70", count];

const PAIRS: string[] = [
  "0", "SECTION", "2", "HEADER",
  "9", "$ACADVER", "1", "AC1015",
  "9", "$DWGCODEPAGE", "3", "ANSI_1252",
  "9", "$INSBASE", "10", "0", "20", "0", "30", "0",
  "9", "$HANDSEED", "5", "@HANDSEED@",
  "9", "$INSUNITS", "70", "@INSUNITS@",
  "0", "ENDSEC",
  "0", "SECTION", "2", "CLASSES",
  "0", "CLASS", "1", "ACDBDICTIONARYWDFLT", "2", "AcDbDictionaryWithDefault", "3", "ObjectDBX Classes", "90", "0", "280", "0", "281", "0",
  "0", "CLASS", "1", "ACDBPLACEHOLDER", "2", "AcDbPlaceHolder", "3", "ObjectDBX Classes", "90", "0", "280", "0", "281", "0",
  "0", "CLASS", "1", "LAYOUT", "2", "AcDbLayout", "3", "ObjectDBX Classes", "90", "0", "280", "0", "281", "0",
  "0", "CLASS", "1", "SPATIAL_FILTER", "2", "AcDbSpatialFilter", "3", "ObjectDBX Classes", "90", "0", "280", "0", "281", "0",
  "0", "ENDSEC",
  "0", "SECTION", "2", "TABLES",
  ...table("VPORT", "8", "1"),
  "0", "VPORT", "5", "20", "330", "8", "100", "AcDbSymbolTableRecord", "100", "AcDbViewportTableRecord", "2", "*Active", "70", "0",
  "10", "0", "20", "0", "11", "1", "21", "1", "12", "0", "22", "0", "13", "0", "23", "0", "14", "1", "24", "1", "15", "0", "25", "0",
  "16", "0", "26", "0", "36", "1", "17", "0", "27", "0", "37", "0", "40", "100", "41", "1.5", "42", "50", "43", "0", "44", "0",
  "50", "0", "51", "0", "71", "0", "72", "100", "73", "1", "74", "3", "75", "0", "76", "0", "77", "0", "78", "0",
  "0", "ENDTAB",
  ...table("LTYPE", "2", "3"),
  "0", "LTYPE", "5", "14", "330", "2", "100", "AcDbSymbolTableRecord", "100", "AcDbLinetypeTableRecord", "2", "ByBlock", "70", "0", "3", "", "72", "65", "73", "0", "40", "0",
  "0", "LTYPE", "5", "15", "330", "2", "100", "AcDbSymbolTableRecord", "100", "AcDbLinetypeTableRecord", "2", "ByLayer", "70", "0", "3", "", "72", "65", "73", "0", "40", "0",
  "0", "LTYPE", "5", "16", "330", "2", "100", "AcDbSymbolTableRecord", "100", "AcDbLinetypeTableRecord", "2", "Continuous", "70", "0", "3", "Solid line", "72", "65", "73", "0", "40", "0",
  "0", "ENDTAB",
  ...table("LAYER", FIXED.layerTable, "#LAYERS#"),
  "0", "LAYER", "5", "10", "330", FIXED.layerTable, "100", "AcDbSymbolTableRecord", "100", "AcDbLayerTableRecord", "2", "0", "70", "0", "62", "7", "6", "Continuous", "370", "-3", "390", FIXED.plotStyle,
  "@LAYERS@",
  "0", "ENDTAB",
  ...table("STYLE", FIXED.styleTable, "#STYLES#"),
  "@STYLES@",
  "0", "ENDTAB",
  ...table("VIEW", "7", "0"), "0", "ENDTAB",
  ...table("UCS", "6", "0"), "0", "ENDTAB",
  ...table("APPID", "3", "1"),
  "0", "APPID", "5", "11", "330", "3", "100", "AcDbSymbolTableRecord", "100", "AcDbRegAppTableRecord", "2", "ACAD", "70", "0",
  "0", "ENDTAB",
  "0", "TABLE", "2", "DIMSTYLE", "5", "4", "330", "0", "100", "AcDbSymbolTable", "70", "1", "100", "AcDbDimStyleTable", "71", "0",
  "0", "DIMSTYLE", "105", "1F", "330", "4", "100", "AcDbSymbolTableRecord", "100", "AcDbDimStyleTableRecord", "2", "Standard", "70", "0",
  "0", "ENDTAB",
  ...table("BLOCK_RECORD", FIXED.recordTable, "#RECORDS#"),
  "0", "BLOCK_RECORD", "5", FIXED.modelRecord, "330", FIXED.recordTable, "100", "AcDbSymbolTableRecord", "100", "AcDbBlockTableRecord", "2", "*Model_Space", "340", "1A",
  "0", "BLOCK_RECORD", "5", "1B", "330", FIXED.recordTable, "100", "AcDbSymbolTableRecord", "100", "AcDbBlockTableRecord", "2", "*Paper_Space", "340", "1E",
  "@RECORDS@",
  "0", "ENDTAB",
  "0", "ENDSEC",
  "0", "SECTION", "2", "BLOCKS",
  "0", "BLOCK", "5", "18", "330", FIXED.modelRecord, "100", "AcDbEntity", "8", "0", "100", "AcDbBlockBegin", "2", "*Model_Space", "70", "0", "10", "0", "20", "0", "30", "0", "3", "*Model_Space", "1", "",
  "0", "ENDBLK", "5", "19", "330", FIXED.modelRecord, "100", "AcDbEntity", "8", "0", "100", "AcDbBlockEnd",
  "0", "BLOCK", "5", "1C", "330", "1B", "100", "AcDbEntity", "67", "1", "8", "0", "100", "AcDbBlockBegin", "2", "*Paper_Space", "70", "0", "10", "0", "20", "0", "30", "0", "3", "*Paper_Space", "1", "",
  "0", "ENDBLK", "5", "1D", "330", "1B", "100", "AcDbEntity", "67", "1", "8", "0", "100", "AcDbBlockEnd",
  "@BLOCKS@",
  "0", "ENDSEC",
  "0", "SECTION", "2", "ENTITIES",
  "@ENTITIES@",
  "0", "ENDSEC",
  "0", "SECTION", "2", "OBJECTS",
  "0", "DICTIONARY", "5", "A", "330", "0", "100", "AcDbDictionary", "281", "1",
  "3", "ACAD_GROUP", "350", "C", "3", "ACAD_LAYOUT", "350", "D", "3", "ACAD_PLOTSTYLENAME", "350", "12",
  "0", "DICTIONARY", "5", "C", "330", "A", "100", "AcDbDictionary", "281", "1",
  "0", "DICTIONARY", "5", "D", "330", "A", "100", "AcDbDictionary", "281", "1", "3", "Layout1", "350", "1E", "3", "Model", "350", "1A",
  "0", "ACDBDICTIONARYWDFLT", "5", "12", "330", "A", "100", "AcDbDictionary", "281", "1", "3", "Normal", "350", FIXED.plotStyle,
  "100", "AcDbDictionaryWithDefault", "340", FIXED.plotStyle,
  "0", "ACDBPLACEHOLDER", "5", FIXED.plotStyle, "330", "12",
  ...layout("1A", "Model", "1", "0", FIXED.modelRecord),
  ...layout("1E", "Layout1", "0", "1", "1B"),
  "@OBJECTS@",
  "0", "ENDSEC",
  "0", "EOF",
];

// The skeleton as lines, group codes and values alternating.
export const SKELETON: readonly string[] = PAIRS;
