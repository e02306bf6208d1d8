// Logo and stamp sizes and the picture kinds the settings accept; the pictures themselves go through
// the one image helper of the documents.

export const LOGO_MAX = 800;
export const STAMP_MAX = 600;
export const IMAGE_TYPES = ["image/png", "image/jpeg", "image/webp"];
