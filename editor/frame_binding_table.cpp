// SPDX-License-Identifier: MIT
#include "frame_binding_table.h"

#include "frame_dialog_template.h"
#include "numeric_text.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

namespace vitrelle {

namespace {

using K = CBindingKind;
using P = CVLParams;

// Ties each control id of the editing dialog to the record field it edits, through one constant
// table of rows. The constexpr builders make the rows, and a row names its field by a member
// pointer, which FieldOf applies to whichever record is passed in. Text, Index, Name and IsChecked
// take a value out of the record for the control, and ReadText, ReadIndex, ReadName and
// ReadChecked store the control's value back. On a row whose field has another type, the former
// return an empty, -1 or false result and the latter leave the record alone.
constexpr CFieldBinding Row(int id, CBindingKind kind, CFieldRef field)
{
    CFieldBinding row;
    row.id = id;
    row.kind = kind;
    row.field = field;
    return row;
}

// `decimals` is the number of places Text() formats. Without a range, as for rotation and line
// spacing, ReadText() stores the number unclamped.
constexpr CFieldBinding Number(int id, float P::*field, int decimals, std::optional<CNumberRange> range = {})
{
    CFieldBinding row = Row(id, K::Number, field);
    row.decimals = decimals;
    row.range = range;
    return row;
}

// These rows have no range, so a margin is stored just as it was read, negative values included.
constexpr CFieldBinding Integer(int id, std::int32_t P::*field)
{
    return Row(id, K::Integer, field);
}

constexpr CFieldBinding Integer(int id, std::int32_t CVLExtraParams::*field, CNumberRange range)
{
    CFieldBinding row = Row(id, K::Integer, field);
    row.range = range;
    return row;
}

// IsChecked() and ReadChecked() look the field up as std::int32_t, so bool32 has to be that same
// type for these rows to work.
constexpr CFieldBinding Toggle(int id, bool32 P::*field)
{
    return Row(id, K::Toggle, field);
}

constexpr CFieldBinding Toggle(int id, std::int32_t CVLExtraParams::*field)
{
    return Row(id, K::Toggle, field);
}

// Several Choice rows share one field, each with its own value: the three alignment buttons stand
// for 0, 1 and 2 in `alignment`.
constexpr CFieldBinding Choice(int id, std::int32_t P::*field, int value)
{
    CFieldBinding row = Row(id, K::Choice, field);
    row.value = value;
    return row;
}

constexpr CFieldBinding List(int id, std::int32_t P::*field, CAfterEdit after = CAfterEdit::Render)
{
    CFieldBinding row = Row(id, K::Index, field);
    row.after = after;
    return row;
}

constexpr CFieldBinding List(int id, std::int32_t CVLExtraParams::*field)
{
    return Row(id, K::Index, field);
}

// A float edited through a list: Index() and ReadIndex() convert between the width and its list
// position.
constexpr CFieldBinding Width(int id, float P::*field)
{
    return Row(id, K::Width, field);
}

constexpr CFieldBinding Family(int id, std::u16string P::*field)
{
    return Row(id, K::Family, field);
}

// The monostate field makes FieldOf return null, so the value methods do nothing on a command row;
// what counts is its enabling rule.
constexpr CFieldBinding Command(int id, CEnabledWhen enabledWhen)
{
    CFieldBinding row = Row(id, K::Command, std::monostate());
    row.enabledWhen = enabledWhen;
    return row;
}

constexpr CNumberRange kOffsetRange{-1000.0f, 1000.0f};

// In the order the controls are written from a record. Adding a control is adding its row.
const CFieldBinding kBindings[] = {
    Family(CFrameId::kFont, &P::fontName),
    Number(CFrameId::kFontSize, &P::fontSize, 1, CNumberRange{0.0f, 800.0f}),
    Toggle(CFrameId::kBold, &P::bold),
    Toggle(CFrameId::kItalic, &P::italic),
    Toggle(CFrameId::kUnderline, &P::underline),
    Toggle(CFrameId::kStrikeout, &P::strikeout),
    Choice(CFrameId::kAlignNear, &P::alignment, 0),
    Choice(CFrameId::kAlignCentre, &P::alignment, 1),
    Choice(CFrameId::kAlignFar, &P::alignment, 2),
    Number(CFrameId::kRotation, &P::rotation, 2),
    List(CFrameId::kStyle, &P::style, CAfterEdit::Restyle),
    Width(CFrameId::kOutlineWidth, &P::outlineWidth),
    Width(CFrameId::kOutline2Width, &P::outline2Width),
    Number(CFrameId::kShadowOffsetX, &P::shadowOffsetX, 1, kOffsetRange),
    Number(CFrameId::kShadowOffsetY, &P::shadowOffsetY, 1, kOffsetRange),
    Number(CFrameId::kShadow2OffsetX, &P::shadow2OffsetX, 1, kOffsetRange),
    Number(CFrameId::kShadow2OffsetY, &P::shadow2OffsetY, 1, kOffsetRange),
    List(CFrameId::kDirection, &P::direction, CAfterEdit::Redirect),
    Number(CFrameId::kAspect, &P::aspect, 3, CNumberRange{0.1f, 10.0f}),
    Number(CFrameId::kLineSpacing, &P::lineSpacing, 1),
    Integer(CFrameId::kMarginLeft, &P::marginLeft),
    Integer(CFrameId::kMarginTop, &P::marginTop),
    Integer(CFrameId::kMarginRight, &P::marginRight),
    Integer(CFrameId::kMarginBottom, &P::marginBottom),
    List(CFrameId::kQuality, &P::quality),
    Integer(CFrameId::kLetterSpacing, &CVLExtraParams::letterSpacing,
            CNumberRange{CVLExtraParams::kMinLetterSpacing, CVLExtraParams::kMaxLetterSpacing}),
    Integer(CFrameId::kWrapWidth, &CVLExtraParams::wrapWidth, CNumberRange{0, CVLExtraParams::kMaxWrapWidth}),
    List(CFrameId::kWrapMode, &CVLExtraParams::wrapMode),
    Integer(CFrameId::kCanvasWidth, &CVLExtraParams::canvasWidth, CNumberRange{0, CVLExtraParams::kMaxCanvasSide}),
    Integer(CFrameId::kCanvasHeight, &CVLExtraParams::canvasHeight, CNumberRange{0, CVLExtraParams::kMaxCanvasSide}),
    List(CFrameId::kPlace, &CVLExtraParams::place),
    List(CFrameId::kFit, &CVLExtraParams::fit),
    Integer(CFrameId::kShadowBlur, &CVLExtraParams::shadowBlur, CNumberRange{0, CVLExtraParams::kMaxBlurRadius}),
    Integer(CFrameId::kShadow2Blur, &CVLExtraParams::shadow2Blur, CNumberRange{0, CVLExtraParams::kMaxBlurRadius}),
    Integer(CFrameId::kGlowRadius, &CVLExtraParams::glowRadius, CNumberRange{0, CVLExtraParams::kMaxBlurRadius}),
    List(CFrameId::kOutlineJoin, &CVLExtraParams::outlineJoin),
    List(CFrameId::kOutline2Join, &CVLExtraParams::outline2Join),
    Integer(CFrameId::kTcyDigits, &CVLExtraParams::tcyDigits, CNumberRange{0, CVLExtraParams::kMaxTcyDigits}),
    Toggle(CFrameId::kMarkup, &CVLExtraParams::markup),
    Command(CFrameId::kSaveImage, CEnabledWhen::ImageShown),
    Command(CFrameId::kLoadProfile, CEnabledWhen::ProfileStored),
    Command(CFrameId::kSaveProfile, CEnabledWhen::ProfileNamed),
    Command(CFrameId::kDeleteProfile, CEnabledWhen::ProfileStored),
};

// The field a row edits, of the type its kind needs (null when the row holds another type).
template <class T, class Params>
auto* FieldOf(const CFieldRef& ref, Params& params)
{
    // get_if gives null when the row holds another type; the second test catches a member pointer
    // that is itself null.
    if (const auto* member = std::get_if<T CVLParams::*>(&ref); member != nullptr && *member != nullptr)
        return &(params.**member);
    // The table's rows into `extra` are all std::int32_t, so for other types this lookup is left
    // out at compile time.
    if constexpr (std::is_same_v<T, std::int32_t>) {
        if (const auto* member = std::get_if<T CVLExtraParams::*>(&ref); member != nullptr && *member != nullptr)
            return &(params.extra.**member);
    }
    // The `auto*` return needs one type for every return statement. The cast gives null that type,
    // const when `params` is const.
    return static_cast<decltype(&(params.*std::declval<T CVLParams::*>()))>(nullptr);
}

}  // namespace

bool IsEnabledBy(CEnabledWhen rule, const CEnablingFacts& facts)
{
    switch (rule) {
        case CEnabledWhen::Shown:
            return true;
        case CEnabledWhen::ImageShown:
            return facts.imageShown;
        case CEnabledWhen::ProfileNamed:
            return facts.profileNamed;
        case CEnabledWhen::ProfileStored:
            return facts.profileStored;
    }
    // Reached only by a value outside the enumerators, which leaves the control enabled.
    return true;
}

std::span<const CFieldBinding> FrameFieldBindings()
{
    // The span views a static array, so callers may keep it.
    return kBindings;
}

int OutlineWidthIndex(float width)
{
    const double position = (static_cast<double>(width) - 0.5) * 4.0 + 0.5;
    // NaN and infinity must leave here, since converting them to int is undefined.
    if (!std::isfinite(position))
        return 0;
    const double index = std::trunc(position);
    return index < 0 || index > 8 ? 0 : static_cast<int>(index);
}

// The inverse of OutlineWidthIndex for 0 to 8: index 3 gives 1.25. Other indexes, -1 for no
// selection included, give 0.5.
float OutlineWidthOfIndex(int index)
{
    return index < 0 || index > 8 ? 0.5f : 0.5f + 0.25f * static_cast<float>(index);
}

std::string CFieldBinding::Text(const CVLParams& params) const
{
    // A row holds one member pointer, so at most one of the two lookups succeeds.
    if (const float* number = FieldOf<float>(field, params))
        return FormatFixed(*number, decimals);
    if (const std::int32_t* integer = FieldOf<std::int32_t>(field, params))
        return std::to_string(*integer);
    return {};
}

void CFieldBinding::ReadText(std::u16string_view text, CVLParams& params) const
{
    if (float* number = FieldOf<float>(field, params)) {
        // Read in double precision, narrowed, then clamped.
        float n = static_cast<float>(ReadLenientDouble(text));
        // With the font size range of 0 to 800, a number read as 900 is stored as 800.
        if (range)
            n = n <= range->low ? range->low : (n >= range->high ? range->high : n);
        *number = n;
    } else if (std::int32_t* integer = FieldOf<std::int32_t>(field, params)) {
        std::int32_t n = ReadLenientInt(text);
        // The bounds are floats in the row and are converted so that the clamp works on whole
        // numbers. A wrap width read as -5 becomes 0.
        if (range)
            n = std::clamp(n, std::int32_t(range->low), std::int32_t(range->high));
        *integer = n;
    }
}

int CFieldBinding::Index(const CVLParams& params) const
{
    // Width rows have to be told apart first: their field is a float, which the integer lookup
    // below would not find.
    if (kind == CBindingKind::Width) {
        const float* width = FieldOf<float>(field, params);
        return width != nullptr ? OutlineWidthIndex(*width) : -1;
    }
    const std::int32_t* index = FieldOf<std::int32_t>(field, params);
    // The stored number is returned as it is, without a check against the length of the list.
    return index != nullptr ? *index : -1;
}

void CFieldBinding::ReadIndex(int index, CVLParams& params) const
{
    if (kind == CBindingKind::Width) {
        if (float* width = FieldOf<float>(field, params))
            *width = OutlineWidthOfIndex(index);
    } else if (std::int32_t* value = FieldOf<std::int32_t>(field, params)) {
        *value = index;
    }
}

std::u16string CFieldBinding::Name(const CVLParams& params) const
{
    const std::u16string* name = FieldOf<std::u16string>(field, params);
    return name != nullptr ? *name : std::u16string();
}

void CFieldBinding::ReadName(std::u16string name, CVLParams& params) const
{
    // `name` is a by-value copy, so it can be moved into the record.
    if (std::u16string* stored = FieldOf<std::u16string>(field, params))
        *stored = std::move(name);
}

bool CFieldBinding::IsChecked(const CVLParams& params) const
{
    const std::int32_t* state = FieldOf<std::int32_t>(field, params);
    if (state == nullptr)
        return false;
    // With `alignment` at 2, only the kAlignFar row reads as checked. For a toggle, every nonzero
    // value counts as checked.
    return kind == CBindingKind::Choice ? *state == value : *state != 0;
}

void CFieldBinding::ReadChecked(bool checked, CVLParams& params) const
{
    std::int32_t* state = FieldOf<std::int32_t>(field, params);
    if (state == nullptr)
        return;
    // Unchecking a Choice row stores nothing, because the newly checked button of the group writes
    // its own value. Going from near to far therefore ends at 2 whichever of the two changes
    // arrives first.
    if (kind == CBindingKind::Toggle)
        *state = checked ? 1 : 0;
    else if (checked)
        *state = value;
}

}  // namespace vitrelle
