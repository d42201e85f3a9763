#pragma once

namespace vitrelle {

// The program's name as users see it: window captions, message boxes, the settings folder.
inline constexpr char kApplicationTitle[] = "ヴィトレル";
// The version shown in the about box and sent to the home page.
inline constexpr char kVersionText[] = "1.0.0.1";
// The desktop entry's base name, also the icon's name.
inline constexpr char kDesktopFileName[] = "vitrelle";

}  // namespace vitrelle
