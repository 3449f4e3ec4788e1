#pragma once
// Which of the toolkit's font engines draws the program's text, chosen before the toolkit starts.
//
// Under Wine the toolkit's GDI engine cuts each glyph to the black box that GetGlyphOutline
// reports, and Wine 8 reports some boxes a pixel to the right of where its own rasteriser puts the
// ink: with Liberation Sans at 11 pixels, the face the form gets where "MS Sans Serif" is missing,
// the one-pixel stems of "I" and "!" fall outside and are drawn blank. The toolkit's own FreeType
// rasteriser, which the Linux build uses too, reads the same font files and draws every glyph.
// Windows itself keeps the GDI engine, whose boxes fit its rasteriser.
class Win32FontEngine {
 public:
  // Under Wine, the FreeType engine, unless the user named a platform (-platform or
  // QT_QPA_PLATFORM), whose choice stands.
  static void ChooseBeforeStart();
  static bool UnderWine();
};
