// One tool of the canvas: a small state node that owns what it is drawing and answers the pointer and
// the keys routed to it. The measuring hook only routes events to the current tool.
import type { ReactNode } from "react";
import type { PdfDoc } from "../../../plans/pdf";
import type { Segment } from "../../../plans/vectors";
import type { Rotation, View } from "../../canvasRules";

import type { Meas, TakeoffState } from "../../document";
import type { TakeoffSession } from "../../session";
import type { Element as CatalogueElement, ReadyItem } from "../../catalogue/catalogue";
import { addClick, EMPTY_DRAW, undoClick, type DrawState } from "../drawState";
import type { ActiveElement, AreaShape } from "../items";
import type { P, SegmentIndex, SnapKind, SnapSettings } from "../snap";
import type { Label } from "../labels";

export type Tool = "select" | "pan" | "arect" | "poly" | "acircle" | "circle3" | "alasso" | "line" | "wall" | "dist" | "calib" | "sep" | "room" | "pick" | "dim" | "dimang" | "dimarc" | "sameStyle" | "count" | "erase" | "table" | "cLasso" | "cpoly" | "hide";

export interface MeasureContext {
  session: TakeoffSession;
  doc: PdfDoc;
  page: number;
  sheet: { width: number; height: number };
  view: View;
  rot: Rotation;
  viewSize: { w: number; h: number };
  /** The sheet's scale in force (the user's, else the detected one). */
  scale: number | null;
  setView: (f: (v: View) => View) => void;
  fitView: () => void;
  rotateLeft: () => void;
  notify: (message: string) => void;
  compare?: () => void;
  toggleBrowser?: () => void;
  toggleLayers?: () => void;
  /** The trade catalogue's active element, when the item panel has one. */
  element?: ActiveElement | null;
  /** The catalogue element itself and its ready item chosen, for finding the item to add to. */
  catalogue?: { element: CatalogueElement; chosen?: ReadyItem; second?: number | null; fresh?: boolean } | null;
  /** The one-time request for a new item of the element was used. */
  freshUsed?: () => void;
  /** Signed in and online: the room tool may read rooms online. */
  online?: boolean;
  title?: string;
  /** Takes an element of the trade catalogue by its id, as its button in the catalogue row does. */
  chooseElement?: (id: string) => void;
  /** The drawing's sheets, for measuring a known dimension on another one. */
  sheets?: readonly { index: number; title: string }[];
  /** The drawing's layers, by their ids and names. */
  layers?: readonly { id: string; name: string }[];
  /** Opens the copy of the selection to another sheet. */
  copyToSheet?: () => void;
  /** Saves the project the take-off was opened from; absent outside a project. */
  saveProject?: () => void;
}

export interface Snap { pt: P; kind: SnapKind | null; wallCm?: number }

export interface Press { button: number; shiftKey: boolean; altKey?: boolean }

/** What the hook gives every tool: the sheet, the document and the shared actions. */
export interface ToolEnv {
  ctx: MeasureContext;
  session: TakeoffSession;
  state: TakeoffState;
  page: number;
  zoom: number;
  scale: number | null;
  /** Metres per page point, when the sheet has a scale. */
  m: number | null;
  cursor: P | null;
  settings: SnapSettings;
  segments: readonly Segment[];
  index: SegmentIndex;
  hidden: ReadonlySet<string>;
  /** The items the sheet shows and picks. */
  drawn: readonly Meas[];
  signedIn: boolean;
  selected: readonly string[];
  setSelected: (next: readonly string[] | ((now: readonly string[]) => readonly string[])) => void;
  /** The selected item of a kind. */
  current: (kind: Meas["kind"]) => Meas | undefined;
  /** The item new shapes of the kind join, if any. */
  hostFor: (kind: "area" | "length" | "count") => Meas | undefined;
  freshItem: (kind: "area" | "length" | "count", list: readonly Meas[]) => Meas;
  change: (meas: Meas[]) => void;
  notify: (message: string) => void;
  setTool: (t: Tool) => void;
  /** Takes a tool without the checks of choosing one (after a finished calibration). */
  takeTool: (t: Tool) => void;
  snapped: (raw: P, t: Tool, pts: readonly P[]) => Snap;
  addArea: (poly: P[], extra?: Partial<AreaShape>) => void;
  /** Opens the command line with a text (a typed length's first digit). */
  openCommand: (text: string) => void;
  /** Opens the scale entry filled with a scale. */
  askScale: (text: string) => void;
  redraw: () => void;
  /** The area labels on the sheet as last laid out. */
  labels: () => readonly Label[];
  /** Counted positions selected by an outline, which Delete excludes. */
  positions: readonly { id: string; index: number }[];
  setPositions: (p: readonly { id: string; index: number }[]) => void;
}

export abstract class CanvasTool {
  abstract readonly id: Tool;
  /** The points placed so far, with how many each click added. */
  draw: DrawState = EMPTY_DRAW;

  constructor(private readonly envOf: () => ToolEnv) {}

  protected get env(): ToolEnv {
    return this.envOf();
  }

  protected setDraw(next: DrawState): void {
    this.draw = next;
    this.env.redraw();
  }

  protected addPoint(p: P): void {
    this.setDraw(addClick(this.draw, [p]));
  }

  /** A digit typed while drawing opens the command line with it, for a typed length; Arabic keyboards
   * give Arabic-Indic digits, which the typed length reads as well. */
  protected digitKey(e: KeyboardEvent): boolean {
    if (!/^[0-9\u0660-\u0669\u06f0-\u06f9]$/.test(e.key) || !this.draw.points.length) return false;
    this.env.openCommand(e.key);
    return true;
  }

  /** Leaves what was begun, when the tool is chosen again or left. */
  reset(): void {
    this.draw = EMPTY_DRAW;
  }

  /** True when the press is the tool's (the canvas does not pan). */
  abstract down(raw: P, s: Snap, e: Press): boolean;
  move(_raw: P): void {}
  up(_raw: P): void {}
  dbl(_raw: P): void {}

  /** A key for the tool; true when it took it. */
  key(e: KeyboardEvent): boolean {
    if (e.key === "Backspace" && this.draw.points.length) {
      this.setDraw(undoClick(this.draw));
      return true;
    }
    return false;
  }

  /** Escape: true when something in progress was cancelled. */
  cancel(): boolean {
    if (!this.busy()) return false;
    this.reset();
    this.env.redraw();
    return true;
  }

  busy(): boolean {
    return this.draw.points.length > 0;
  }

  /** Enter or the close command: ends the shape being drawn; true when there was one. */
  commit(): boolean {
    if (!this.draw.points.length) return false;
    this.setDraw(EMPTY_DRAW);
    return true;
  }

  /** A length or size typed on the command line while drawing; true when it was one. */
  typed(_text: string): boolean {
    return false;
  }

  /** The shape in progress, over the sheet. */
  /** Which of the placed points lie on an arc: drawn as round handles instead of square ones. */
  arcHandles(): readonly number[] {
    return [];
  }

  overlay(): ReactNode {
    return null;
  }

  /** The tool's own options in the tool bar. */
  bar(): ReactNode {
    return null;
  }
}
