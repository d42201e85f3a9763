#pragma once

namespace vitrelle {

// The program's name as users see it: window captions, message boxes, the settings folder.
inline constexpr char kApplicationTitle[] = "ヴィトレル";
// The version shown in the about box and sent to the home page.
inline constexpr char kVersionText[] = "1.0.0.1";
// The application's reverse-DNS ID: the desktop entry's base name, the metainfo's and the
// installed icon's name.
inline constexpr char kDesktopFileName[] = "com.quillmere.Vitrelle";

}  // namespace vitrelle
