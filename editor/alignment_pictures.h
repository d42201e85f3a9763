// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

namespace vitrelle {

// The small pictures of the alignment buttons and the save button, drawn rather than stored.
enum class CAlignmentPicture { Left, Centre, Right, Top, Middle, Bottom };

QIcon AlignmentIcon(CAlignmentPicture picture);
QIcon SaveIcon();

}  // namespace vitrelle
