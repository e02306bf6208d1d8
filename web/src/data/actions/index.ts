// The named actions of the company store: the only way screens change the company's data.

export * from "./library";
export * from "./lines";
export * from "./drawings";
export * from "./quantities";
export * from "./takeoff";
export { ALIAS_LIMIT } from "./learning";
export type { ColumnSetting } from "./lines";
