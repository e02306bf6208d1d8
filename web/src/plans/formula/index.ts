// Formula engine and quantity templates.
export { parse, evaluate, show, tokenize, FormulaError, FUNCTIONS, resolveFunction } from "./formula";
export type { Node, Token, Lookup } from "./formula";
export {
  evaluateTemplate, checkTemplate, fieldValues, sizeLabel, mostlyElongated, measureVariable, isValidKey, MEASURE_VARIABLES,
} from "./templates";
export type { QtyTemplate, TemplateField, TemplateOutput, TemplateKind, MeasureKey, OutputRow, MeasureVariable } from "./templates";
export { BUILTIN_TEMPLATES, builtinTemplate, templateForDivision, MANHOLE_TEMPLATE, STAIR_TEMPLATE } from "./builtins";
export {
  readTemplatesFile, writeTemplatesFile, mergeTemplates, importedMessage, normaliseTemplate, TemplatesFileError,
  TEMPLATES_FILE_KIND, CUSTOM_PREFIX, templatesFileName,
} from "./templatesFile";
export { newCustomTemplate, copyTemplate, newField, newOutput, newTemplateId } from "./custom";
export { replaceTemplate, removeTemplate, insertAt, insertToken, readDefault } from "./editing";
export { TemplateEditor } from "./TemplateEditor";
export type { TemplateEditorProps } from "./TemplateEditor";
