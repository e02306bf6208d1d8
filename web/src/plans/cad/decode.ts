// Drawing bytes to text: UTF-8 when valid, else the code page the DXF header names.
export { decodeDrawingText as decode } from "../../shell/text";
