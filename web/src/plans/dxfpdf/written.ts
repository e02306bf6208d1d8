// Objects of the drawing PDF written in one piece: the PDF library copies a stream's content and a string's text
// into the file byte by byte, which for megabytes of content costs more than the rest of the save.
import { PDFObject, type PDFContext, type PDFRawStream } from "pdf-lib";

const STREAM = Uint8Array.from("\nstream\n", (c) => c.charCodeAt(0));
const ENDSTREAM = Uint8Array.from("\nendstream", (c) => c.charCodeAt(0));

// A stream of the given content, written as the library writes a stream: its dictionary, then the content.
export function bulkStream(context: PDFContext, bytes: Uint8Array, dict: Parameters<PDFContext["stream"]>[1]): PDFRawStream {
  const stream = context.stream(bytes, dict);
  stream.copyBytesInto = (buffer: Uint8Array, offset: number): number => {
    stream.updateDict();
    const start = offset;
    offset += stream.dict.copyBytesInto(buffer, offset);
    buffer.set(STREAM, offset);
    offset += STREAM.length;
    buffer.set(stream.contents, offset);
    offset += stream.contents.length;
    buffer.set(ENDSTREAM, offset);
    return offset + ENDSTREAM.length - start;
  };
  return stream;
}

// An object whose written form is already made: ASCII bytes put into the file as they are.
export class Written extends PDFObject {
  constructor(private readonly bytes: Uint8Array) {
    super();
  }

  clone(): Written {
    return new Written(this.bytes);
  }

  toString(): string {
    return new TextDecoder().decode(this.bytes);
  }

  sizeInBytes(): number {
    return this.bytes.length;
  }

  copyBytesInto(buffer: Uint8Array, offset: number): number {
    buffer.set(this.bytes, offset);
    return this.bytes.length;
  }
}
