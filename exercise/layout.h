#pragma once

#include "layout_row.h"

#include <QSize>
#include <QString>
#include <array>

// The stored settings of the exercise window and its fifteen controls.
namespace LervLayout {

extern const QStringView Caption;
extern const QSize ClientSize; // in Twips
extern const QString InstructionText;
extern const std::array<LayoutRow, 15> Rows;

} // namespace LervLayout
