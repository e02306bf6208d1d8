// A few images sent for analysis, each reduced for upload.
import { translate } from "../../i18n";
import { readUploadImage } from "../../plans/pdf/upload";
import { api, type FileEntry } from "../../shell/api";
import { imageBody } from "../requests/bodies";
import { SendAnalysis } from "./SendPlan";

export function Images({ files, projectId, onAccepted, city, auto }: { files: FileEntry[]; projectId: string | null; onAccepted?: (id: string) => void; city?: string; auto?: boolean }) {
  const names = files.map((f) => f.name);
  async function build(city: string) {
    const images: string[] = [];
    for (const f of files) images.push(await readUploadImage(await api.readBytes(f), f.name));
    return imageBody(images, names, city);
  }
  return (
    <section className="an-images" data-testid="an-images">
      <ul>{names.map((n) => <li key={n} dir="auto">{n}</li>)}</ul>
      <p className="muted">{translate("الكميات من الصور تقديرية دائماً. استعمل PDF إن توفر.")}</p>
      <SendAnalysis kind="image" names={names} build={build} label={translate("حلّل الصور")} projectId={projectId} onAccepted={onAccepted} city={city} auto={auto} />
    </section>
  );
}
