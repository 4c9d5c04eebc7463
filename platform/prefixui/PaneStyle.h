#pragma once
// PaneStyle: the look the pane's views share (grouped list colours, text sizes, row heights
// and insets), in one place so that every section reads as one list.
#include <uikit/UIColor.h>

namespace prefixui::style {

inline rt::Ref<UIColor> groupedBackground() { return UIColor::colorWithRed(0.949, 0.949, 0.969, 1); }
inline rt::Ref<UIColor> rowBackground() { return UIColor::whiteColor(); }
inline rt::Ref<UIColor> primaryText() { return UIColor::blackColor(); }
inline rt::Ref<UIColor> secondaryText() { return UIColor::colorWithRed(0.43, 0.43, 0.45, 1); }

inline constexpr double kInset = 16;       // from the screen's edges to a group, and within a row
inline constexpr double kGroupRadius = 10; // corners of a group of rows
inline constexpr double kGroupGap = 8;     // below each group
inline constexpr double kTitleSize = 17;
inline constexpr double kSubtitleSize = 13;
inline constexpr double kHeaderTitleSize = 22;
inline constexpr double kHeaderSubtitleSize = 15;

inline constexpr double kHeaderHeight = 64;
inline constexpr double kSwitchRowHeight = 70;
inline constexpr double kSliderRowHeight = 68;
inline constexpr double kColourRowHeight = 48;
inline constexpr double kLinkRowHeight = 60;

} // namespace prefixui::style
