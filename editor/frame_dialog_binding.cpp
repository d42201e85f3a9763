// The editing dialog's controls bound to the record: each change updates one field and renders.
#include "vitrelle_frame_dialog.h"

#include "alignment_pictures.h"
#include "color_sample_ctrl.h"
#include "font_combo_box.h"
#include "numeric_text.h"
#include "text/utf.h"
#include "vl_ctrl.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vitrelle {
namespace {

// The five styles' groups, in stacking order, with the transparency label and flag of each.
struct CShownGroup {
    CDecorationGroup group;
    int label;
    bool32 CVLParams::*flag;
};

const std::vector<CShownGroup>& ShownGroups(int style)
{
    static const CShownGroup text{kGroupText, CFrameId::kTextAlphaLabel, &CVLParams::textAlphaAllowed};
    static const CShownGroup outline{kGroupOutline, CFrameId::kOutlineAlphaLabel, &CVLParams::outlineAlphaAllowed};
    static const CShownGroup outline2{kGroupOutline2, CFrameId::kOutline2AlphaLabel, &CVLParams::outline2AlphaAllowed};
    static const CShownGroup shadow{kGroupShadow, CFrameId::kShadowAlphaLabel, &CVLParams::shadowAlphaAllowed};
    static const CShownGroup shadow2{kGroupShadow2, CFrameId::kShadow2AlphaLabel, &CVLParams::shadow2AlphaAllowed};
    static const std::array<std::vector<CShownGroup>, 5> table{{
        {text},
        {text, outline},
        {text, outline, outline2},
        {text, shadow},
        {text, shadow, shadow2},
    }};
    return table[static_cast<std::size_t>(style)];
}

constexpr std::array<const char*, 5> kStyleNames{"プレーン", "輪郭つき", "輪郭2つき", "影つき", "影2つき"};

// The outline width list's index for a width: 0.5 steps of 0.25 up to 2.5; anything else shows
// the first item while the record keeps its value.
int OutlineWidthIndex(float width)
{
    const double position = (static_cast<double>(width) - 0.5) * 4.0 + 0.5;
    if (!std::isfinite(position))
        return 0;
    const double index = std::trunc(position);
    return index < 0 || index > 8 ? 0 : static_cast<int>(index);
}

float OutlineWidthOfIndex(int index)
{
    return index < 0 || index > 8 ? 0.5f : 0.5f + 0.25f * static_cast<float>(index);
}

}  // namespace

QComboBox* CVitrelleFrameDialog::Combo(int id) const
{
    return qobject_cast<QComboBox*>(Control(id));
}

QLineEdit* CVitrelleFrameDialog::Edit(int id) const
{
    return qobject_cast<QLineEdit*>(Control(id));
}

std::u16string CVitrelleFrameDialog::Text() const
{
    const auto* edit = qobject_cast<QPlainTextEdit*>(Control(CFrameId::kText));
    return edit != nullptr ? edit->toPlainText().toStdU16String() : std::u16string();
}

void CVitrelleFrameDialog::RenderCurrent()
{
    std::shared_ptr<CVLBitmap> image;
    const std::u16string text = Text();
    if (params_.direction == CVLParams::kHorizontal)
        image = RenderHorizontal(renderContext_, text, params_);
    else if (params_.direction == CVLParams::kVertical)
        image = RenderVertical(renderContext_, text, params_);
    if (previewCtrl_ != nullptr)
        previewCtrl_->SetImage(image);
    SetImageAvailable(CurrentImage() != nullptr);
}

void CVitrelleFrameDialog::SetFieldText(int id, const std::string& text)
{
    if (QLineEdit* edit = Edit(id))
        edit->setText(QString::fromStdString(text));
}

void CVitrelleFrameDialog::SelectIndex(int id, int index)
{
    if (QComboBox* combo = Combo(id)) {
        // Selecting from code tells nobody, as a list's selection message does not.
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
}

void CVitrelleFrameDialog::ConnectNumberField(int id, float CVLParams::*field, float low, float high, bool clamp)
{
    QLineEdit* edit = Edit(id);
    if (edit == nullptr)
        return;
    connect(edit, &QLineEdit::textChanged, this, [this, field, low, high, clamp](const QString& text) {
        if (internalUpdate_ > 0)
            return;
        // Read in double precision, narrowed, then clamped.
        float n = static_cast<float>(ReadLenientDouble(text.toStdU16String()));
        if (clamp)
            n = n <= low ? low : (n >= high ? high : n);
        params_.*field = n;
        RenderCurrent();
    });
}

void CVitrelleFrameDialog::ConnectMarginField(int id, std::int32_t CVLParams::*field)
{
    if (QLineEdit* edit = Edit(id)) {
        connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) {
            if (internalUpdate_ > 0)
                return;
            params_.*field = ReadLenientInt(text.toStdU16String());
            RenderCurrent();
        });
    }
}

void CVitrelleFrameDialog::ConnectControls()
{
    if (auto* text = qobject_cast<QPlainTextEdit*>(Control(CFrameId::kText)))
        connect(text, &QPlainTextEdit::textChanged, this, [this] { RenderCurrent(); });

    if (auto* fonts = qobject_cast<CFontComboBox*>(Control(CFrameId::kFont))) {
        connect(fonts, &QComboBox::activated, this, [this, fonts](int) {
            params_.fontName = fonts->GetSelectedFamilyName().toStdU16String();
            RenderCurrent();
        });
    }

    ConnectNumberField(CFrameId::kFontSize, &CVLParams::fontSize, 0.0f, 800.0f, true);
    ConnectNumberField(CFrameId::kShadowOffsetX, &CVLParams::shadowOffsetX, -1000.0f, 1000.0f, true);
    ConnectNumberField(CFrameId::kShadowOffsetY, &CVLParams::shadowOffsetY, -1000.0f, 1000.0f, true);
    ConnectNumberField(CFrameId::kShadow2OffsetX, &CVLParams::shadow2OffsetX, -1000.0f, 1000.0f, true);
    ConnectNumberField(CFrameId::kShadow2OffsetY, &CVLParams::shadow2OffsetY, -1000.0f, 1000.0f, true);
    ConnectNumberField(CFrameId::kAspect, &CVLParams::aspect, 0.1f, 10.0f, true);
    ConnectNumberField(CFrameId::kLineSpacing, &CVLParams::lineSpacing, 0, 0, false);
    ConnectNumberField(CFrameId::kRotation, &CVLParams::rotation, 0, 0, false);
    ConnectMarginField(CFrameId::kMarginLeft, &CVLParams::marginLeft);
    ConnectMarginField(CFrameId::kMarginTop, &CVLParams::marginTop);
    ConnectMarginField(CFrameId::kMarginRight, &CVLParams::marginRight);
    ConnectMarginField(CFrameId::kMarginBottom, &CVLParams::marginBottom);

    const std::array<std::pair<int, bool32 CVLParams::*>, 4> faces{{{CFrameId::kBold, &CVLParams::bold},
                                                                    {CFrameId::kItalic, &CVLParams::italic},
                                                                    {CFrameId::kUnderline, &CVLParams::underline},
                                                                    {CFrameId::kStrikeout, &CVLParams::strikeout}}};
    for (const auto& [id, field] : faces) {
        if (auto* button = qobject_cast<QAbstractButton*>(Control(id))) {
            connect(button, &QAbstractButton::clicked, this, [this, button, field = field](bool) {
                params_.*field = button->isChecked() ? 1 : 0;
                RenderCurrent();
            });
        }
    }

    for (int id : {CFrameId::kAlignNear, CFrameId::kAlignCentre, CFrameId::kAlignFar}) {
        if (auto* button = qobject_cast<QAbstractButton*>(Control(id))) {
            connect(button, &QAbstractButton::clicked, this, [this](bool) {
                const std::array<std::pair<int, int>, 3> choices{
                    {{CFrameId::kAlignNear, 0}, {CFrameId::kAlignCentre, 1}, {CFrameId::kAlignFar, 2}}};
                for (const auto& [buttonId, alignment] : choices) {
                    if (auto* b = qobject_cast<QAbstractButton*>(Control(buttonId)); b && b->isChecked()) {
                        params_.alignment = alignment;
                        break;
                    }
                }
                RenderCurrent();
            });
        }
    }

    if (QComboBox* style = Combo(CFrameId::kStyle))
        connect(style, &QComboBox::activated, this, [this](int) { ApplyStyleSelection(); });
    for (const auto& [id, field] : {std::pair{CFrameId::kOutlineWidth, &CVLParams::outlineWidth},
                                    std::pair{CFrameId::kOutline2Width, &CVLParams::outline2Width}}) {
        if (QComboBox* widths = Combo(id)) {
            connect(widths, &QComboBox::activated, this, [this, field = field](int index) {
                params_.*field = OutlineWidthOfIndex(index);
                RenderCurrent();
            });
        }
    }
    if (QComboBox* direction = Combo(CFrameId::kDirection)) {
        connect(direction, &QComboBox::activated, this, [this](int index) {
            params_.direction = index;
            UpdateAlignmentButtons();
            RenderCurrent();
            RedrawChildren();
            // Gradients run along the writing direction, in the colour windows' samples too.
            RepaintColorDialogSamples();
        });
    }
    if (QComboBox* quality = Combo(CFrameId::kQuality)) {
        connect(quality, &QComboBox::activated, this, [this](int index) {
            params_.quality = index;
            RenderCurrent();
        });
    }
    if (QComboBox* zoom = Combo(CFrameId::kZoom)) {
        connect(zoom, &QComboBox::activated, this, [this](int index) {
            if (previewCtrl_ != nullptr)
                previewCtrl_->SetZoom(index + 1);
        });
    }
    if (QComboBox* background = Combo(CFrameId::kBackground)) {
        connect(background, &QComboBox::activated, this, [this](int index) {
            if (previewCtrl_ != nullptr)
                previewCtrl_->SetBackground(index);
            for (int swatch : kSwatches)
                if (QWidget* w = Control(swatch))
                    w->update();
            RecolourColorDialogBoards();
        });
    }
    if (auto* save = qobject_cast<QAbstractButton*>(Control(CFrameId::kSaveImage)))
        connect(save, &QAbstractButton::clicked, this, [this] { OnSaveImage(); });

    if (previewCtrl_ != nullptr) {
        connect(previewCtrl_, &CVLCtrl::edgeDrag, this, &CVitrelleFrameDialog::OnEdgeDrag);
        connect(previewCtrl_, &CVLCtrl::zoomChangedByWheel, this,
                [this](int index) { SelectIndex(CFrameId::kZoom, index); });
    }
}

void CVitrelleFrameDialog::UpdateControlsFromParams()
{
    const CInternalUpdateAnchor anchor(internalUpdate_);
    if (auto* fonts = qobject_cast<CFontComboBox*>(Control(CFrameId::kFont))) {
        const QSignalBlocker quiet(fonts);
        fonts->setCurrentIndex(fonts->FindFamilyIndex(QString::fromStdU16String(params_.fontName)));
    }
    SetFieldText(CFrameId::kFontSize, FormatFixed(params_.fontSize, 1));
    const std::array<std::pair<int, bool32>, 4> faces{{{CFrameId::kBold, params_.bold},
                                                       {CFrameId::kItalic, params_.italic},
                                                       {CFrameId::kUnderline, params_.underline},
                                                       {CFrameId::kStrikeout, params_.strikeout}}};
    for (const auto& [id, on] : faces)
        if (auto* button = qobject_cast<QAbstractButton*>(Control(id)))
            button->setChecked(on != 0);
    // Exactly one alignment button is down for 0, 1 and 2, none for anything else; the buttons
    // are exclusive only while the user clicks them.
    const std::array<std::pair<int, int>, 3> alignments{
        {{CFrameId::kAlignNear, 0}, {CFrameId::kAlignCentre, 1}, {CFrameId::kAlignFar, 2}}};
    for (const auto& [id, value] : alignments) {
        if (auto* button = qobject_cast<QAbstractButton*>(Control(id))) {
            button->setAutoExclusive(false);
            button->setChecked(params_.alignment == value);
            button->setAutoExclusive(true);
        }
    }
    SetFieldText(CFrameId::kRotation, FormatFixed(params_.rotation, 2));
    SelectIndex(CFrameId::kStyle, params_.style);
    SelectIndex(CFrameId::kOutlineWidth, OutlineWidthIndex(params_.outlineWidth));
    SelectIndex(CFrameId::kOutline2Width, OutlineWidthIndex(params_.outline2Width));
    SetFieldText(CFrameId::kShadowOffsetX, FormatFixed(params_.shadowOffsetX, 1));
    SetFieldText(CFrameId::kShadowOffsetY, FormatFixed(params_.shadowOffsetY, 1));
    SetFieldText(CFrameId::kShadow2OffsetX, FormatFixed(params_.shadow2OffsetX, 1));
    SetFieldText(CFrameId::kShadow2OffsetY, FormatFixed(params_.shadow2OffsetY, 1));
    ApplyStyleSelection();
    SelectIndex(CFrameId::kDirection, params_.direction);
    UpdateAlignmentButtons();
    SetFieldText(CFrameId::kAspect, FormatFixed(params_.aspect, 3));
    SetFieldText(CFrameId::kLineSpacing, FormatFixed(params_.lineSpacing, 1));
    SetFieldText(CFrameId::kMarginLeft, std::to_string(params_.marginLeft));
    SetFieldText(CFrameId::kMarginTop, std::to_string(params_.marginTop));
    SetFieldText(CFrameId::kMarginRight, std::to_string(params_.marginRight));
    SetFieldText(CFrameId::kMarginBottom, std::to_string(params_.marginBottom));
    SelectIndex(CFrameId::kQuality, params_.quality);
    SyncColorDialogs();
}

void CVitrelleFrameDialog::ApplyStyleSelection()
{
    const QComboBox* styleList = Combo(CFrameId::kStyle);
    const int s = styleList != nullptr ? styleList->currentIndex() : -1;
    params_.SetStyle(s);
    if (s >= 0 && s < static_cast<int>(kStyleNames.size())) {
        const auto& shown = ShownGroups(s);
        for (int group = 0; group < kGroupCount; ++group) {
            const bool isShown =
                std::any_of(shown.begin(), shown.end(), [group](const CShownGroup& g) { return g.group == group; });
            if (!isShown)
                ShowGroup(kGroupTables[group], false);
        }
        int y = groupTop_;
        std::vector<CDecorationGroup> shownGroups;
        for (const CShownGroup& g : shown) {
            StackGroup(g.group, y);
            if (auto* label = qobject_cast<QLabel*>(Control(g.label)))
                label->setText(params_.*g.flag != 0 ? QStringLiteral("(透過○)") : QStringLiteral("(透過×)"));
            ShowGroup(kGroupTables[g.group], true);
            shownGroups.push_back(g.group);
        }
        FollowStyleInColorDialogs(shownGroups);
    }
    update();
    RenderCurrent();
    RedrawChildren();
}

void CVitrelleFrameDialog::UpdateAlignmentButtons()
{
    const bool vertical = params_.direction == CVLParams::kVertical;
    const std::array<CAlignmentPicture, 3> pictures =
        vertical ? std::array{CAlignmentPicture::Top, CAlignmentPicture::Middle, CAlignmentPicture::Bottom}
                 : std::array{CAlignmentPicture::Left, CAlignmentPicture::Centre, CAlignmentPicture::Right};
    const std::array<const char*, 3> tips =
        vertical ? std::array{"上揃え", "中央揃え", "下揃え"} : std::array{"左揃え", "中央揃え", "右揃え"};
    const std::array<int, 3> ids{CFrameId::kAlignNear, CFrameId::kAlignCentre, CFrameId::kAlignFar};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (auto* button = qobject_cast<QAbstractButton*>(Control(ids[i]))) {
            button->setIcon(AlignmentIcon(pictures[i]));
            button->setToolTip(QString::fromUtf8(tips[i]));
        }
    }
}

void CVitrelleFrameDialog::OnEdgeDrag(bool finished, const CVLEdgeDeltas& d)
{
    // A stored margin may sit anywhere in its range: the sums saturate instead of wrapping.
    const auto moved = [](std::int32_t margin, int delta) {
        const std::int64_t sum = std::int64_t(margin) + delta;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                                  std::numeric_limits<std::int32_t>::max()));
    };
    const std::array<std::int32_t, 4> margins{moved(params_.marginLeft, d.left), moved(params_.marginTop, d.top),
                                              moved(params_.marginRight, d.right),
                                              moved(params_.marginBottom, d.bottom)};
    {
        const CInternalUpdateAnchor anchor(internalUpdate_);
        SetFieldText(CFrameId::kMarginLeft, std::to_string(margins[0]));
        SetFieldText(CFrameId::kMarginTop, std::to_string(margins[1]));
        SetFieldText(CFrameId::kMarginRight, std::to_string(margins[2]));
        SetFieldText(CFrameId::kMarginBottom, std::to_string(margins[3]));
    }
    if (finished) {
        params_.marginLeft = margins[0];
        params_.marginTop = margins[1];
        params_.marginRight = margins[2];
        params_.marginBottom = margins[3];
        RenderCurrent();
    }
}

}  // namespace vitrelle
