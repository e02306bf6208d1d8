// Which outside converter opens DWG drawings here, said before the user picks one.
import { useEffect, useState } from "react";
import { translate } from "../i18n";
import { api } from "../shell/api";

export function DwgConverterHint() {
  const [name, setName] = useState<string | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    api.dwgConverter().then((n) => live && setName(n), () => live && setName(null));
    return () => { live = false; };
  }, []);
  if (name === undefined) return null;
  return (
    <p className="hint" data-testid="tk-dwg-converter">
      {name
        ? translate("ملفات DWG تُحوَّل على جهازك بأداة {n}.", { n: name })
        : translate("لا أداة لتحويل DWG على هذا الجهاز: احفظ المخطط DXF من برنامج الرسم، أو ثبّت ODA File Converter.")}
    </p>
  );
}
