// Every tool of the canvas, made once per canvas.
import { RectTool } from "./arect";
import { CircleTool } from "./acircle";
import { CalibrationTool } from "./calib";
import { Circle3Tool } from "./circle3";
import { CountTool } from "./count";
import { CountLassoTool, CountPolygonTool } from "./countSelect";
import { DimensionTool } from "./dims";
import { DistanceTool } from "./dist";
import { EraseTool } from "./erase";
import { HideTool } from "./hide";
import { LassoTool } from "./lasso";
import { LineTool } from "./line";
import { PanTool } from "./pan";
import { PickLinesTool } from "./pick";
import { PolyTool } from "./poly";
import { RoomTool } from "./room";
import { SameStyleTool } from "./sameStyle";
import { SelectTool } from "./select";
import { SeparatorTool } from "./sep";
import { TableTool } from "./table";
import type { CanvasTool, Tool, ToolEnv } from "./tool";
import { WallTool } from "./wall";

export interface Tools {
  select: SelectTool;
  calib: CalibrationTool;
  of: (t: Tool) => CanvasTool;
  all: readonly CanvasTool[];
}

export function makeTools(env: () => ToolEnv): Tools {
  const select = new SelectTool(env);
  const calib = new CalibrationTool(env);
  const all: CanvasTool[] = [
    select, new PanTool(env), new RectTool(env), new PolyTool(env), new CircleTool(env), new Circle3Tool(env), new LassoTool(env),
    new LineTool(env), new WallTool(env), new DistanceTool(env), calib, new SeparatorTool(env), new RoomTool(env), new PickLinesTool(env),
    new DimensionTool(env, "dim", "lin"), new DimensionTool(env, "dimang", "ang"), new DimensionTool(env, "dimarc", "arc"),
    new SameStyleTool(env), new CountTool(env), new EraseTool(env), new TableTool(env), new CountLassoTool(env), new CountPolygonTool(env), new HideTool(env),
  ];
  const byId = new Map(all.map((t) => [t.id, t]));
  return { select, calib, all, of: (t) => byId.get(t) ?? select };
}

export type { Tool, MeasureContext } from "./tool";
