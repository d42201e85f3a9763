// SPDX-License-Identifier: MIT
#pragma once

namespace vitrelle {

// Whether vitrelle-render ends with _exit once its output is flushed, skipping the destructors of
// the libraries it loaded. Not under a sanitizer, which checks for leaks and reports when the
// program exits normally.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kExitQuickly = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(undefined_behavior_sanitizer)
inline constexpr bool kExitQuickly = false;
#else
inline constexpr bool kExitQuickly = true;
#endif
#else
inline constexpr bool kExitQuickly = true;
#endif

}  // namespace vitrelle
