// SPDX-License-Identifier: MIT
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>

// Owning wrappers for the Cairo, Pango and GLib handles of the graphics layer.
namespace vitrelle::gfx {

// Gives Cairo, Pango and GLib handles a single C++ owner: each alias pairs a handle type with a
// deleter, and overloading on the pointer type picks the matching release call. For counted
// handles this gives up one reference, so a borrowed handle needs a reference of its own before it
// is wrapped.
struct CairoDeleter {
    void operator()(cairo_t* p) const { cairo_destroy(p); }
    void operator()(cairo_surface_t* p) const { cairo_surface_destroy(p); }
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
    void operator()(cairo_font_options_t* p) const { cairo_font_options_destroy(p); }
};

// Attribute lists, layouts and contexts are counted and lose one reference here, while a font
// description is freed outright.
struct PangoDeleter {
    void operator()(PangoFontDescription* p) const { pango_font_description_free(p); }
    void operator()(PangoAttrList* p) const { pango_attr_list_unref(p); }
    void operator()(PangoLayout* p) const { g_object_unref(p); }
    void operator()(PangoContext* p) const { g_object_unref(p); }
};

using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoDeleter>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, CairoDeleter>;
using FontOptionsPtr = std::unique_ptr<cairo_font_options_t, CairoDeleter>;
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, PangoDeleter>;
using AttrListPtr = std::unique_ptr<PangoAttrList, PangoDeleter>;
using LayoutPtr = std::unique_ptr<PangoLayout, PangoDeleter>;
using PangoContextPtr = std::unique_ptr<PangoContext, PangoDeleter>;

}  // namespace vitrelle::gfx
