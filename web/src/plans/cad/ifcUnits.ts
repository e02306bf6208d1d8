// Units of an IFC model: metres, square metres, cubic metres and kilograms per model unit.
import { argsOf, enumOf, numOf, refOf, refsOf, stringOf, type StepIndex } from "./step";

const SI_PREFIX: Record<string, number> = { MILLI: 0.001, CENTI: 0.01, DECI: 0.1, "": 1 };
const MASS_PREFIX: Record<string, number> = { KILO: 1, MEGA: 1000, HECTO: 0.1, DECA: 0.01, DECI: 0.0001, CENTI: 0.00001, MILLI: 0.000001, "": 0.001 };
const NAMED_LENGTH: [RegExp, number][] = [[/^(FOOT|FEET|FT)$/, 0.3048], [/^(INCH|INCHES|IN)$/, 0.0254], [/^(YARD|YARDS|YD)$/, 0.9144]];

export interface IfcUnits { length: number; area: number; volume: number; mass: number; massAssumed: boolean; lengthName: "mm" | "cm" | "m" | null; areaMilli: boolean; hasAreaUnit: boolean; hasVolumeUnit: boolean }

function unitKinds(ix: StepIndex): number[] {
  const assign = ix.byType.get("IFCUNITASSIGNMENT");
  if (assign?.length) return refsOf(argsOf(ix, assign[0])[0]).map((id) => ix.at(id)).filter((k) => k >= 0);
  return [...(ix.byType.get("IFCSIUNIT") ?? []), ...(ix.byType.get("IFCCONVERSIONBASEDUNIT") ?? [])];
}

export function ifcUnits(ix: StepIndex): IfcUnits {
  const u: IfcUnits = { length: 1, area: 1, volume: 1, mass: 1, massAssumed: true, lengthName: "m", areaMilli: false, hasAreaUnit: false, hasVolumeUnit: false };
  let lengthSet = false;
  for (const k of unitKinds(ix)) {
    const a = argsOf(ix, k);
    const type = ix.types[k];
    if (type === "IFCSIUNIT") {
      const kind = enumOf(a[1]);
      const prefix = enumOf(a[2]);
      const f = SI_PREFIX[prefix] ?? 1;
      if (kind === "LENGTHUNIT") {
        u.length = f;
        u.lengthName = f === 0.001 ? "mm" : f === 0.01 ? "cm" : f === 1 ? "m" : null;
        lengthSet = true;
      } else if (kind === "AREAUNIT") {
        u.area = f * f;
        u.hasAreaUnit = true;
        u.areaMilli = prefix === "MILLI";
      } else if (kind === "VOLUMEUNIT") {
        u.volume = f * f * f;
        u.hasVolumeUnit = true;
      }
      else if (kind === "MASSUNIT") {
        u.mass = MASS_PREFIX[prefix] ?? 1;
        u.massAssumed = !(prefix in MASS_PREFIX);
      }
    } else if (type === "IFCCONVERSIONBASEDUNIT") {
      const kind = enumOf(a[1]);
      const name = (stringOf(a[2]) ?? "").toUpperCase().replace(/^(SQUARE|CUBIC|SQ|CU)\s*/, "");
      const mk = ix.at(refOf(a[3]));
      let factor = NaN;
      if (mk >= 0) {
        const m = argsOf(ix, mk);
        factor = numOf(m[0]);
        const base = ix.at(refOf(m[1]));
        if (base >= 0 && ix.types[base] === "IFCSIUNIT") {
          const b = argsOf(ix, base);
          const p = enumOf(b[2]);
          const pow = kind === "AREAUNIT" ? 2 : kind === "VOLUMEUNIT" ? 3 : 1;
          factor *= kind === "MASSUNIT" ? (MASS_PREFIX[p] ?? 1) : Math.pow(SI_PREFIX[p] ?? 1, pow);
        }
      }
      const named = NAMED_LENGTH.find(([re]) => re.test(name))?.[1];
      if (kind === "LENGTHUNIT") {
        u.length = named ?? (Number.isFinite(factor) ? factor : 1);
        u.lengthName = null;
        lengthSet = true;
      } else if (kind === "AREAUNIT") {
        u.area = named ? named * named : Number.isFinite(factor) ? factor : 1;
        u.hasAreaUnit = true;
      } else if (kind === "VOLUMEUNIT") {
        u.volume = named ? named ** 3 : Number.isFinite(factor) ? factor : 1;
        u.hasVolumeUnit = true;
      }
      else if (kind === "MASSUNIT") {
        if (/^(TONNE|METRIC TON|TON|T)$/.test(name)) u.mass = 1000;
        else if (/^(POUND|LB|LBS)$/.test(name)) u.mass = 0.45359237;
        else if (Number.isFinite(factor)) u.mass = factor;
        u.massAssumed = false;
      }
    }
  }
  if (!lengthSet) u.lengthName = "m";
  // Areas and volumes without a unit of their own follow the length unit (a model in mm stores mm² and mm³).
  if (!u.hasAreaUnit) u.area = u.length * u.length;
  if (!u.hasVolumeUnit) u.volume = u.length ** 3;
  return u;
}
