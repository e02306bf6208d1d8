// Keys of the drawing PDF's metadata, apart from the renderer so that readers of the metadata do not load pdf-lib.
export const BLOCKS_PREFIX = "brs-cad-blocks=";
export const UNIT_FIX_KEY = "brs-cad-unitfix=";
